#pragma once
#include <QString>

// The panels' tool bar glyphs (light, for the dark bar over the picture) and the control frame's
// button and switch glyphs.
bool DrawPanelPictures(const QString& outDir);
