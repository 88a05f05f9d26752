// Loopback SMTP server for the feedback mail tests.
//   node server.js --user U --pass P [--key key.pem --cert cert.pem]
// Listens on 127.0.0.1 at an ephemeral port and prints {"port": N} as its first line.
// Only AUTH LOGIN is offered and required; STARTTLS is offered when a key and
// certificate are given. Each login attempt ({"auth": user, "secure": bool}) and each
// received mail is printed as one JSON line.
'use strict';
const fs = require('fs');
const { SMTPServer } = require('smtp-server');
const { simpleParser } = require('mailparser');

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2)
    args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

const tls = args.key && args.cert;
const server = new SMTPServer({
    authMethods: ['LOGIN'],
    allowInsecureAuth: true,
    hideSTARTTLS: !tls,
    key: tls ? fs.readFileSync(args.key) : undefined,
    cert: tls ? fs.readFileSync(args.cert) : undefined,
    logger: false,
    onAuth(auth, session, callback) {
        // Every login the server receives, whether it succeeds or not.
        process.stdout.write(JSON.stringify({ auth: auth.username, secure: session.secure }) + '\n');
        if (auth.username === args.user && auth.password === args.pass)
            return callback(null, { user: { name: auth.username, method: auth.method } });
        return callback(new Error('Authentication credentials invalid'));
    },
    onData(stream, session, callback) {
        const chunks = [];
        stream.on('data', chunk => chunks.push(chunk));
        stream.on('end', async () => {
            const raw = Buffer.concat(chunks);
            const mail = await simpleParser(raw);
            // Header values as sent (the parser folds the priority headers into one).
            const head = raw.toString('latin1').split(/\r?\n\r?\n/)[0].replace(/\r?\n[ \t]+/g, ' ');
            const header = name => {
                const m = new RegExp('^' + name + ':[ \\t]*(.*)$', 'mi').exec(head);
                return m ? m[1].trim() : null;
            };
            const contentType = mail.headers.get('content-type') || {};
            process.stdout.write(JSON.stringify({
                mailFrom: session.envelope.mailFrom.address,
                rcptTo: session.envelope.rcptTo.map(r => r.address),
                from: mail.from ? mail.from.text : null,
                to: mail.to ? mail.to.text : null,
                cc: mail.cc ? mail.cc.text : null,
                subject: mail.subject,
                rawSubject: header('subject'),
                charset: (contentType.params || {}).charset || null,
                contentType: contentType.value || null,
                xPriority: header('x-priority'),
                importance: header('importance'),
                priority: header('priority'),
                date: mail.date ? mail.date.toISOString() : null,
                messageId: mail.messageId || null,
                mimeVersion: header('mime-version'),
                attachments: mail.attachments.length,
                text: mail.text,
                secure: session.secure,
                authMethod: session.user.method,
                authUser: session.user.name,
            }) + '\n');
            callback();
        });
    },
});
server.on('error', () => {});
server.listen(0, '127.0.0.1', () => {
    process.stdout.write(JSON.stringify({ port: server.server.address().port }) + '\n');
});
