#pragma once

class QCoreApplication;

// Qt's own texts (the buttons of message and input boxes, the folder chooser, the
// browser's context menu) in Chinese, like the rest of the window. Call once the
// application exists. Without Qt's translation files they stay in English.
void installChineseTranslations(QCoreApplication& app);
