#pragma once
#include <QString>

// Names the program makes paths from: product folders from page titles, and the folder
// name and captions the user gives for saving the image list.

// The product folder's name from the title label's text: one path segment. Trimmed;
// control characters and separators become "_"; a byte the page's code page could not
// decode (U+DC00 + byte) becomes "%" and its two hex digits, so titles that differ only
// there keep their own folders; a name made only of dots (the save root or its parent)
// has each dot made "-"; cut at a character boundary to fit 255 bytes.
QString productFolderName(const QString& titleLabel);

// Whether a name appended to a folder stays inside it: not absolute and without ".."
// segments ("/" and "\" both separate, as on the system the names come from).
bool staysInside(const QString& name);
