// Writes korvane-cli's bash completion when the program is built: the template with the
// tables of its commands, their options, the kind of value each option takes, their
// arguments and the words those take, all from the command table. The installed script
// never runs the program, so it works the same in every language.
//   korvane-completion TEMPLATE OUTPUT
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include "cli/CommandLine.h"

namespace {

// The marker that the template must contain; main refuses a template without it, and otherwise
// replaces every occurrence with the generated shell functions.
const QString kPlaceholder = QStringLiteral("@KORVANE_CLI_TABLES@");

// The words go into single-quoted shell strings and case patterns: only plain ones may.
bool plainWords(const QStringList& words)
{
    // Only letters, digits, underscore, dot, equals, square brackets and hyphen are allowed, one
    // or more of them. An empty word, a space or a quote fails the check, and one failed word
    // rejects the whole table.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.=\\[\\]-]+$"));
    for (const QString& word : words)
        if (!plain.match(word).hasMatch()) return false;
    return true;
}

// Joins the words with single spaces inside one pair of quotes: {"-q", "--quiet"} gives '-q
// --quiet', and an empty list gives ''.
QString quoted(const QStringList& words) { return QLatin1Char('\'') + words.join(QLatin1Char(' ')) + QLatin1Char('\''); }

// The generated shell text, together with the result of the plain-word checks; main writes nothing
// when ok is false.
struct Tables {
    QString text;
    bool ok = true;   // every word plain
};

// A one-letter name becomes a short option and any longer name a long one: "q" gives "-q", "quiet"
// gives "--quiet".
QString optionName(const QString& name) { return (name.size() == 1 ? "-" : "--") + name; }

Tables tables()
{
    Tables t;
    QStringList commands;
    for (const CommandForm& form : commandForms()) commands << form.name;
    // ok starts from the command names and is only ANDed after this, so any word that is not
    // plain, anywhere, fails the result.
    t.ok = plainWords(commands);
    t.text += "# The commands.\n_korvane_cli_commands()\n{\n    echo " + quoted(commands) + "\n}\n\n";

    QStringList kinds;
    t.text += "# Sets `options` (every option of command $1), `valued` (those that take a value, as\n"
              "# option=KIND) and `arguments` (the arguments its usage line names).\n"
              "_korvane_cli_form()\n{\n    case $1 in\n";
    for (const CommandForm& form : commandForms()) {
        QStringList options;
        QStringList valued;
        for (const QCommandLineOption& option : commandOptions(form)) {
            for (const QString& name : option.names()) {
                options << optionName(name);
                // An option with the names t and timeout that takes a value named N adds -t and
                // --timeout to options, and -t=N and --timeout=N to valued.
                if (!option.valueName().isEmpty()) valued << optionName(name) + QLatin1Char('=') + option.valueName();
            }
            if (!option.valueName().isEmpty()) kinds << option.valueName();
        }
        const QStringList arguments = form.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Brackets and dots are stripped only for the kind, so "[URL...]" is looked up as URL. The
        // arguments table keeps the words as the usage line writes them.
        for (const QString& argument : arguments) kinds << QString(argument).remove(QRegularExpression("[\\[\\].]"));
        t.text += "        " + form.name + ")\n";
        t.ok = t.ok && plainWords(options + valued + arguments);
        t.text += "            options=" + quoted(options) + "\n            valued=" + quoted(valued)
            + "\n            arguments=" + quoted(arguments) + "\n            ;;\n";
    }
    // For an unknown command the function returns 1 and sets none of the three variables.
    t.text += "        *) return 1 ;;\n    esac\n}\n\n";

    // Many commands share value names, and deduplicating gives each kind a single case branch.
    kinds.removeDuplicates();
    t.text += "# The words a value or argument of kind $1 takes; nothing when it is free.\n"
              "_korvane_cli_choices()\n{\n    case $1 in\n";
    for (const QString& kind : kinds) {
        const QStringList choices = valueChoices(kind);
        // A free kind gets no branch, so the generated case matches nothing and prints nothing for
        // it.
        if (choices.isEmpty()) continue;
        // The kind is checked as well, because it becomes a case pattern.
        t.ok = t.ok && plainWords(QStringList{kind} + choices);
        t.text += "        " + kind + ") echo " + quoted(choices) + " ;;\n";
    }
    t.text += "    esac\n}";
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: korvane-completion TEMPLATE OUTPUT\n";
        return 2;
    }
    QFile input(args.at(1));
    if (!input.open(QIODevice::ReadOnly)) {
        err << args.at(1) << ": " << input.errorString() << '\n';
        return 1;
    }
    QString text = QString::fromUtf8(input.readAll());
    const Tables t = tables();
    // The tables are built before either condition is checked, and both failures exit 1 before
    // OUTPUT is opened.
    if (!t.ok || !text.contains(kPlaceholder)) {
        err << "korvane-completion: a name that is not a plain word, or no " << kPlaceholder << " in the template\n";
        return 1;
    }
    text.replace(kPlaceholder, t.text);
    // QSaveFile writes to a temporary file and replaces OUTPUT only on commit, so a failed write
    // leaves the earlier OUTPUT as it was.
    QSaveFile output(args.at(2));
    if (!output.open(QIODevice::WriteOnly) || output.write(text.toUtf8()) < 0 || !output.commit()) {
        err << args.at(2) << ": " << output.errorString() << '\n';
        return 1;
    }
    return 0;
}
