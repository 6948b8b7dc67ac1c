#pragma once
#include <QString>

// The chat frame's pictures: the tool bar's 20-pixel glyphs, the floating screen buttons and the
// six die faces.
bool DrawChatPictures(const QString& outDir);
