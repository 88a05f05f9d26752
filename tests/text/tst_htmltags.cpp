// The start-tag scanner on markup as pages write it: attributes in any order, quoted
// either way or not at all, in any letter case; and what must not be read as a tag.
#include <QtTest>

#include "text/HtmlTags.h"

namespace {

// "name a=v b=w | …": each tag found, its attributes in order, and its text after "#".
QString described(const QList<HtmlTag>& tags)
{
    QStringList out;
    for (const HtmlTag& tag : tags) {
        QString line = tag.name;
        // Attributes are listed in the order the tag holds them; a valueless one shows as 'name='.
        for (const auto& [name, value] : tag.attributes) line += " " + name + "=" + value;
        // Only a non-empty text is shown, so meta tags never carry a '#'.
        if (!tag.text.isEmpty()) line += " #" + tag.text;
        out << line;
    }
    // No tags gives an empty string.
    return out.join(" | ");
}

} // namespace

class tst_htmltags : public QObject {
    Q_OBJECT

private slots:
    void tags_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("tags");   // of meta, script and title

        // Tag and attribute names come out in lower case; values keep their case and lose their
        // quotes.
        QTest::newRow("quotes of both kinds, none, any case")
            << R"(<META Property="og:image" CONTENT='http://a/1.jpg'><meta content=http://a/2.jpg property=og:image>)"
            << "meta property=og:image content=http://a/1.jpg | meta content=http://a/2.jpg property=og:image";
        // Named, decimal and hex references are decoded in values: &amp; and &#38; become '&', and
        // &#x33; becomes '3'.
        QTest::newRow("references decoded in values")
            << R"(<meta content="http://a/x.jpg?w=1&amp;h=2&#38;q=&#x33;" name=x>)"
            << "meta content=http://a/x.jpg?w=1&h=2&q=3 name=x";
        // Spaces around '=', a newline between attributes and a closing '/' are all accepted; a
        // valueless attribute gets an empty value.
        QTest::newRow("space around =, self-closing, valueless")
            << "<meta property = \"og:title\"\n content=\"A &lt;B&gt;\" async />"
            << "meta property=og:title content=A <B> async=";
        // Script text stays raw, with its references undecoded. '</scriptx>' does not end the
        // script, but '</SCRIPT >' does.
        QTest::newRow("script text raw, up to its end tag in any case")
            << R"(<script type="application/ld+json">{"a":"</scriptx> &amp;"}</SCRIPT ><meta name=after>)"
            << R"(script type=application/ld+json #{"a":"</scriptx> &amp;"} | meta name=after)";
        QTest::newRow("tags inside a script are text")
            << "<script>document.write('<meta name=fake>')</script><meta name=real>"
            << "script #document.write('<meta name=fake>') | meta name=real";
        // A doctype, a comment and a '<?...?>' are skipped whole, along with any tag inside the
        // comment.
        QTest::newRow("comments and declarations are no tags")
            << "<!DOCTYPE html><!-- <meta name=hidden> --><?xml x?><meta name=shown>"
            << "meta name=shown";
        // Title text has its references decoded, while tags that were not asked for, such as link,
        // are skipped.
        QTest::newRow("title decoded, other tags skipped")
            << "<html><head><title>A &amp; B</title><link rel=icon href=x></head>"
            << "title #A & B";
        // A '>' inside a quoted value does not end the tag.
        QTest::newRow("a > inside quotes ends nothing")
            << R"(<meta content="a>b" name='c>d'>)" << "meta content=a>b name=c>d";
        // A '<' that does not start a tag name is plain text.
        QTest::newRow("a lone < of the text") << "1 < 2 <meta name=x> a<3" << "meta name=x";
        // A tag that the input ends inside is dropped, while the tags before it are kept.
        QTest::newRow("a tag cut off by the end") << "<meta name=x><meta content=\"y" << "meta name=x";
        QTest::newRow("a comment never closed hides the rest") << "<meta name=x><!-- <meta name=y>" << "meta name=x";
        QTest::newRow("a script never closed runs to the end") << "<script>var a = '<meta name=y>'" << "script #var a = '<meta name=y>'";
        QTest::newRow("empty") << "" << "";
    }

    void tags()
    {
        QFETCH(QString, html);
        QFETCH(QString, tags);
        // Only meta, script and title tags are asked for.
        QCOMPARE(described(htmlTags(html, {"meta", "script", "title"})), tags);
    }

    void firstAttributeOfAName()
    {
        // Both attributes are named 'name' once lowered, and the lookup returns the first one; a
        // missing attribute gives an empty string.
        const QList<HtmlTag> tags = htmlTags(R"(<meta NAME=a name=b>)", {"meta"});
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags.first().attribute(u"name"), QString("a"));
        QCOMPARE(tags.first().attribute(u"content"), QString());
    }

    void references_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        // &nbsp; becomes U+00A0.
        QTest::newRow("named") << "&lt;&gt;&quot;&apos;&amp;&nbsp;" << QString::fromUtf16(u"<>\"'&\u00A0");
        // A numeric reference is decoded even without its ';'.
        QTest::newRow("numeric without ;") << "&#65&#x42;" << "AB";
        // Unknown names, a bare '&', '&#;' or '&#x;' with no digits, and '&ampx' without ';' are
        // all left as written.
        QTest::newRow("unknown or bare stay") << "&copy; & &#; &#x; &ampx" << "&copy; & &#; &#x; &ampx";
        // Code point 0, a surrogate and a value above U+10FFFF each become U+FFFD.
        QTest::newRow("no character") << "&#0;&#xD800;&#99999999;" << QString::fromUtf16(u"\uFFFD\uFFFD\uFFFD");
        // A code point beyond the BMP becomes a surrogate pair.
        QTest::newRow("beyond the BMP") << "&#x1F600;" << QString::fromUtf16(u"\U0001F600");
    }

    void references()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(decodeCharacterReferences(text), decoded);
    }
};

QTEST_GUILESS_MAIN(tst_htmltags)
#include "tst_htmltags.moc"
