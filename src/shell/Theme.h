#pragma once

class QApplication;

// The look standing in for the original visual style: Fusion with a sapphire-blue
// palette and a UI font that has Chinese glyphs. When the style cannot be made, an
// error box says so and the platform's default look stays.
void applyTheme(QApplication& app);

// The name of a code page as web engines know it (936 → "GBK").
const char* webEncodingName(int codePage);
