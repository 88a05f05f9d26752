#include "config/SettingsWarning.h"

#include <algorithm>
#include <iterator>

namespace {

using Problem = SettingsWarning::Problem;

// The window's words for what a value is not, and for the default of those whose default
// is none.
struct ValueWords {
    Problem problem;
    const char16_t* why;
    const char16_t* none;
};
constexpr ValueWords kValueWords[] = {
    {Problem::NotWholeNumber, u"不是整数", u""},
    {Problem::NotTrueOrFalse, u"不是 true 或 false", u""},
    {Problem::NotTlsMode, u"不是 required、try 或 none", u""},
    {Problem::NoSuchCodePage, u"不是可用的代码页", u""},
    {Problem::ControlCharacter, u"含有控制字符", u"（空）"},
    {Problem::CaFileMissing, u"不存在", u"（空：只信任系统的证书）"},
    {Problem::CaFileNotAFile, u"不是可读的普通文件", u"（空：只信任系统的证书）"},
    {Problem::CaFileUnreadable, u"无法读取", u"（空：只信任系统的证书）"},
    {Problem::CaFileNotPem, u"不是 PEM 格式的证书文件", u"（空：只信任系统的证书）"},
};

} // namespace

QString SettingsWarning::text() const
{
    if (problem == Problem::FileUnusable)
        return QStringLiteral("设置文件“%1”不是可读的普通文件，已使用默认设置。").arg(file);
    if (problem == Problem::FileUnreadable)
        return QStringLiteral("设置文件“%1”无法读取或格式有误，已使用默认设置。").arg(file);
    const auto words = std::find_if(std::begin(kValueWords), std::end(kValueWords),
                                    [this](const ValueWords& w) { return w.problem == problem; });
    // The key first: the status bar shows only the start of the line.
    return QStringLiteral("设置 [%1] %2 的值“%3”%4，已使用默认值 %5（设置文件“%6”）。")
        .arg(group, key, value, QString::fromUtf16(words->why),
             fallback.isEmpty() ? QString::fromUtf16(words->none) : fallback, file);
}
