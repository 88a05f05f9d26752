// The title-to-folder rule on any title: one path segment the file system takes, and
// the save-root check agrees with the path it guards.
#include <QDir>

#include "FuzzInput.h"
#include "text/FolderNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const QString title = data.ConsumeBool() ? fuzzText(data, 600) : fuzzWord(data, 300);

    const QString name = productFolderName(title);
    FUZZ_CHECK(name.toUtf8().size() <= 255);
    FUZZ_CHECK(name != QLatin1String(".") && name != QLatin1String(".."));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        FUZZ_CHECK(c != u'/' && c != u'\\' && c.category() != QChar::Other_Control);
        if (c.isHighSurrogate()) {
            FUZZ_CHECK(i + 1 < name.size() && name.at(i + 1).isLowSurrogate());
            ++i;
        } else {
            FUZZ_CHECK(!c.isSurrogate());
        }
    }
    FUZZ_CHECK(staysInside(name));

    // A name that passes the check keeps the path inside the root it is appended to.
    const QString typed = title.left(64);
    if (staysInside(typed)) {
        const QString path = QDir::cleanPath(QStringLiteral("/root/") + typed);
        FUZZ_CHECK(path == QLatin1String("/root") || path.startsWith(QLatin1String("/root/")));
    }
    return 0;
}
