/*
 * Turns an errno into a reason for the user by searching a fixed table in order, and falls back to
 * a message naming the number.
 */
#include "files/SystemErrors.h"

#include <cerrno>

namespace {

// One row of the table: an errno and its reason as UTF-16 text.
struct SystemWords {
    int errnoValue;
    const char16_t* reason;
};

// The errors a save, a manifest or a scratch file meets; any other is named by its number.
constexpr SystemWords kSystemWords[] = {
    {EROFS, u"只读文件系统"},
    {ENOSPC, u"磁盘已满"},
    {EDQUOT, u"超出磁盘配额"},
    {EACCES, u"没有权限"},
    {EPERM, u"不允许这样操作"},
    {ENOENT, u"文件或文件夹不存在"},
    {ENOTDIR, u"路径中有一项不是文件夹"},
    {EEXIST, u"已有同名的文件"},
    {EISDIR, u"这是一个文件夹"},
    {ENAMETOOLONG, u"名称太长"},
    {ELOOP, u"符号链接层数过多"},
    {EINVAL, u"名称无效"},
    {EIO, u"读写出错"},
    {EMFILE, u"打开的文件太多"},
    {ENFILE, u"打开的文件太多"},
    {EFBIG, u"文件太大"},
    {EBUSY, u"文件或设备正忙"},
    {ETXTBSY, u"文件正在使用中"},
    {EXDEV, u"不能跨文件系统移动"},
    {EBADF, u"文件没有打开"},
    {ENOMEM, u"内存不足"},
};

} // namespace

QString systemReason(int errnoValue)
{
    // 0 means no errno is known, so there is no reason to give.
    if (errnoValue == 0) return QString();
    for (const SystemWords& w : kSystemWords)
        if (w.errnoValue == errnoValue) return QString::fromUtf16(w.reason);
    // An errno not in the table, such as 110, is shown by its number.
    return QStringLiteral("系统错误（错误号 %1）").arg(errnoValue);
}
