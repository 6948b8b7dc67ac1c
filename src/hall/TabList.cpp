/*
 * Computes tab geometry without a widget: a tab's rectangle from its index, a length that fits
 * every tab along the bar, and whether a rectangle shows in the bar.
 */
#include "hall/TabList.h"

namespace vlk {

bool TTabRect::Contains(int x, int y) const
{
    // Right and bottom edges are exclusive.
    return x >= Left && x < Left + Width && y >= Top && y < Top + Height;
}

TTabRect TabRect(int index, int tabWidth, int interval, TTabPosition position, int barWidth, int barHeight)
{
    // Example: index 2, length 56 and interval 4 give offset 120, placing the tab at {120, 0, 56,
    // barHeight} on a top bar.
    const int offset = index * (tabWidth + interval);
    if (position == TTabPosition::tpTop || position == TTabPosition::tpBottom)
        return {offset, 0, tabWidth, barHeight};
    return {0, offset, barWidth, tabWidth};
}

int FittedTabLength(int count, int tabWidth, int interval, int barLength)
{
    if (count <= 0)
        return tabWidth;
    // Example: 5 tabs, interval 4, 300-pixel bar gives (300-16)/5 = 56, below tabWidth 80; a
    // smaller share becomes 1.
    const int share = (barLength - (count - 1) * interval) / count;
    return std::min(tabWidth, std::max(share, 1));
}

bool TabShows(const TTabRect& rect, int barWidth, int barHeight)
{
    return rect.Width > 0 && rect.Height > 0 && rect.Left < barWidth && rect.Top < barHeight &&
           rect.Left + rect.Width > 0 && rect.Top + rect.Height > 0;
}

} // namespace vlk
