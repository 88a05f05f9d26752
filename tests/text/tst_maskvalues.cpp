/*
 * Tests maskValues, which replaces each listed value in a text with '***'. The rows cover a host
 * in parentheses, a short user name, a password with symbols at both ends, several values in one
 * text, and null or empty values.
 */
#include <QtTest>

#include "text/MaskValues.h"

class TestMaskValues : public QObject {
    Q_OBJECT

private slots:
    void masksWholeValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("server in parentheses")
            << "Unable to connect: server is unavailable (db.example.com) (Connection refused)"
            << QStringList{"db.example.com"}
            << "Unable to connect: server is unavailable (***) (Connection refused)";
        QTest::newRow("short name stays out of other words")
            << "Login failed for user 'sa'. Server unavailable." << QStringList{"sa"}
            << "Login failed for user '***'. Server unavailable.";
        // A value with symbols at its edges is masked even right after a letter, as in 'x!pw#'.
        QTest::newRow("password with symbols at its edges")
            << "bad !pw# here x!pw#" << QStringList{"!pw#"} << "bad *** here x***";
        // Null and empty values mask nothing.
        QTest::newRow("empty values are ignored") << "text" << QStringList{QString(), ""} << "text";
        // Each listed value is masked, and the port after the masked host stays.
        QTest::newRow("several values") << "a@b.cn via smtp.b.cn:25" << QStringList{"a@b.cn", "smtp.b.cn"}
                                        << "*** via ***:25";
    }

    void masksWholeValues()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(maskValues(text, values), expected);
    }
};

QTEST_GUILESS_MAIN(TestMaskValues)
#include "tst_maskvalues.moc"
