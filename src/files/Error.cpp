/*
 * Classifies a failed write, turning a full disk or exceeded quota into NoSpace.
 */
#include "files/Error.h"

#include <cerrno>

Error Error::ofWrite(int errnoValue, const QString& path, Code otherwise)
{
    const bool full = errnoValue == ENOSPC || errnoValue == EDQUOT;
    return Error{full ? Code::NoSpace : otherwise, errnoValue, path};
}
