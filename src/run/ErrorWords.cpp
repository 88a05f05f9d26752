#include "run/ErrorWords.h"

#include <QDir>

#include "files/SystemErrors.h"

namespace {

using Code = Error::Code;

// A code's reason (%1: the error's detail, %2: the errno in the user's words) and word.
struct Words {
    Code code;
    const char16_t* reason;
    const char* word;
};
constexpr Words kWords[] = {
    {Code::None, u"", ""},
    {Code::HttpStatus, u"", "http_%1"},   // the reason: statusReason()
    {Code::BadAnswer, u"服务器的回答无效（HTTP %1）", "bad_answer"},
    {Code::Timeout, u"等待服务器超时", "timeout"},
    {Code::TooSlow, u"传输过慢，已中止", "timeout"},
    {Code::TimeCeiling, u"超过传输时间上限", "timeout"},
    {Code::TooLarge, u"超过大小上限", "too_large"},
    {Code::Refused, u"无法连接服务器", "refused"},
    {Code::UnknownHost, u"无法解析主机名", "unknown_host"},
    {Code::UnknownProxy, u"无法解析代理服务器", "unknown_host"},
    {Code::TlsUntrusted, u"服务器证书不受信任（%1）", "tls_failed"},
    {Code::TlsFailed, u"安全连接失败", "tls_failed"},
    {Code::ConnectionLost, u"连接中断，数据不完整", "connection_lost"},
    {Code::StreamReset, u"连接中断，数据不完整", "network_error"},
    {Code::TooManyRedirects, u"重定向次数过多", "too_many_redirects"},
    {Code::BadAddress, u"网址无效", "bad_address"},
    {Code::NetworkError, u"网络错误（%1）", "network_error"},
    {Code::NoSpace, u"无法写入文件 %1（%2）", "no_space"},
    {Code::CannotCreate, u"无法创建文件 %1（%2）", "cannot_write"},
    {Code::CannotCreateFolder, u"无法创建文件夹 %1（%2）", "cannot_write"},
    {Code::CannotWrite, u"无法写入文件 %1（%2）", "cannot_write"},
    {Code::NotAPicture, u"不是图片", "not_a_picture"},
    {Code::Declined, u"未下载", "declined"},
    {Code::Stopped, u"已停止采集", "stopped"},
};

// What the common statuses mean, in the user's words; the server's own phrase (English,
// or none over HTTP/2) is never the reason.
struct StatusWords {
    int status;
    const char16_t* meaning;
};
constexpr StatusWords kStatusWords[] = {
    {400, u"请求无效"},
    {401, u"需要登录"},
    {403, u"禁止访问"},
    {404, u"找不到文件"},
    {405, u"不允许这种请求"},
    {408, u"等待请求超时"},
    {410, u"文件已被删除"},
    {429, u"请求过于频繁"},
    {500, u"服务器内部错误"},
    {502, u"网关错误"},
    {503, u"服务暂时不可用"},
    {504, u"网关超时"},
};

// "服务器回答 404（找不到文件）"; another status by its class.
QString statusReason(int status)
{
    for (const StatusWords& w : kStatusWords)
        if (w.status == status) return QStringLiteral("服务器回答 %1（%2）").arg(status).arg(QString::fromUtf16(w.meaning));
    const QString meaning = status >= 500 ? QStringLiteral("服务器出错") : QStringLiteral("请求被拒绝");
    return QStringLiteral("服务器回答 %1（%2）").arg(status).arg(meaning);
}

const Words& wordsOf(Code code)
{
    for (const Words& w : kWords)
        if (w.code == code) return w;
    return kWords[0];
}

bool isFileCode(Code code)
{
    return code == Code::NoSpace || code == Code::CannotCreate || code == Code::CannotCreateFolder
        || code == Code::CannotWrite;
}

} // namespace

QString reasonOf(const Error& error)
{
    QString text = QString::fromUtf16(wordsOf(error.code).reason);
    if (error.code == Code::HttpStatus) return statusReason(error.number);
    if (error.code == Code::BadAnswer) return text.arg(error.number);
    if (isFileCode(error.code)) {
        // The path as the system writes it, and why in the user's words when it gave an errno.
        text = text.arg(QDir::toNativeSeparators(error.detail));
        if (error.number == 0) return text.left(text.indexOf(u'（'));
        return text.arg(systemReason(error.number));
    }
    return text.contains(u"%1") ? text.arg(error.detail) : text;
}

QString wordOf(const Error& error)
{
    const QString word = QString::fromLatin1(wordsOf(error.code).word);
    return error.code == Code::HttpStatus ? word.arg(error.number) : word;
}
