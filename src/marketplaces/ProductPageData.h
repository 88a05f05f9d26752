#pragma once
#include <QString>
#include <QStringList>

// What a product page states about its product for search engines and shopping feeds,
// whatever its markup around it: schema.org Product or ProductGroup in JSON-LD (at the
// top of a script, in an array or in an "@graph"), else Open Graph. The collection falls
// back on it where a marketplace's markers find no picture.
struct ProductPageData {
    QString name;                  // JSON-LD name, else og:title, white space simplified; empty when neither
    QStringList pictures;          // JSON-LD image (texts, lists, ImageObjects), else every og:image
    QStringList variantPictures;   // each hasVariant product's first image, ProductGroup only
    QString description;           // JSON-LD description, else og:description, else the meta description
};

// The data of the page `html` found at `pageAddress` (relative addresses resolve against
// it, or against the page's <base>). Addresses are absolute http(s) ones, in page order,
// each once. Of several products the first that names a picture counts (else the first);
// a script whose JSON is broken is passed over.
ProductPageData productPageData(const QString& html, const QString& pageAddress);
