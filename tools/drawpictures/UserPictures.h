#pragma once
#include <QString>

// The room's user lists: mic states, the King's and the Queen's heads and crowns, the hidden and muted marks,
// and the level and role badges the sample server names (also as the entered line's GIFs).
bool DrawUserPictures(const QString& outDir);
