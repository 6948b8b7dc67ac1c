#pragma once
#include <QString>

// The audio/video panels' pictures: the background a panel shows while nobody is on its mic.
bool DrawAVPictures(const QString& outDir);
