/*
 * Draws a scrolling list of user rows and reports clicks on them. It holds pointers to user
 * entries supplied through InsertRow and does not own them. It keeps the selected and hovered row
 * indices in step as rows are inserted, removed, moved or cleared. The scroll range comes from the
 * row count times rowHeight_. Painting lays out each row from pictures found under pathRes_, and
 * presses are passed on through OnSelectUser and OnOperateUser.
 */
#include "room/ui/UserView.h"

#include "base/DateTime.h"
#include "shell/TextHelpers.h"
#include "shell/ui/ShellHelpers.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vlk {

namespace {

// Backgrounds for the hovered row, the selected row and the even rows.
const QColor kHot(0xD8, 0xEB, 0xFC);
const QColor kSelected(0xEC, 0xE9, 0xD8);
const QColor kStripe(0xF3, 0xF3, 0xF3);
// Head picture square, small icon size, and the seal's x offset from the row's left edge, all in
// pixels.
constexpr int kHead = 32;
constexpr int kIcon = 16;
constexpr int kSealLeft = 90;

// Colours travel as the platform's colour value: red in the lowest byte.
QColor WireColor(uint32_t value)
{
    // Example: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

TUserView::TUserView(QWidget* parent) : QAbstractScrollArea(parent), DateTimeNow(NowDateTime)
{
    setObjectName("UserView");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(rowHeight_);
}

void TUserView::SetPathRes(const QString& path)
{
    pathRes_ = path;
    viewport()->update();
}

void TUserView::SetRowHeight(int height)
{
    // A height of at least 1 keeps the divisions in RowAt and paintEvent away from zero.
    rowHeight_ = std::max(height, 1);
    verticalScrollBar()->setSingleStep(rowHeight_);
    UpdateScrollBar();
}

const TRoomUser* TUserView::RowUser(int row) const
{
    return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)] : nullptr;
}

void TUserView::SelectRow(int32_t number)
{
    // A number with no row leaves nothing selected.
    selected_ = -1;
    for (int i = 0; i < RowCount(); ++i)
        if (rows_[static_cast<size_t>(i)]->UserNumber() == number) {
            selected_ = i;
            // The local user's row is scrolled into view.
            const int top = i * rowHeight_;
            QScrollBar* bar = verticalScrollBar();
            // Scrolls only when the row is not wholly visible, putting it at the top: rowHeight_
            // 36 and row 5 give top 180; with value 0 and height 150, 216 > 150, so the bar moves
            // to 180.
            if (top < bar->value() || top + rowHeight_ > bar->value() + viewport()->height())
                bar->setValue(top);
            break;
        }
    viewport()->update();
}

void TUserView::InsertRow(int row, const TRoomUser& user)
{
    // An out-of-range index becomes the first or last place.
    row = std::clamp(row, 0, RowCount());
    rows_.insert(rows_.begin() + row, &user);
    // The selection stays on the same user when a row is inserted at or above it.
    if (selected_ >= row)
        ++selected_;
    UpdateScrollBar();
}

void TUserView::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    rows_.erase(rows_.begin() + row);
    if (selected_ == row)
        selected_ = -1;
    else if (selected_ > row)
        --selected_;
    // Row indices have shifted, so the hovered row is dropped until the mouse moves again.
    hot_ = -1;
    UpdateScrollBar();
}

void TUserView::MoveRow(int from, int to)
{
    // Out-of-range moves and moves onto the same place are ignored.
    if (from < 0 || from >= RowCount() || to < 0 || to >= RowCount() || from == to)
        return;
    const TRoomUser* user = rows_[static_cast<size_t>(from)];
    rows_.erase(rows_.begin() + from);
    // Erasing first makes `to` an index of the list after the move.
    rows_.insert(rows_.begin() + to, user);
    if (selected_ == from)
        selected_ = to;
    viewport()->update();
}

void TUserView::ClearRows()
{
    rows_.clear();
    selected_ = hot_ = -1;
    UpdateScrollBar();
}

void TUserView::Refresh()
{
    viewport()->update();
}

void TUserView::SetKingID(int32_t number)
{
    kingId_ = number;
    viewport()->update();
}

void TUserView::SetQueenID(int32_t number)
{
    queenId_ = number;
    viewport()->update();
}

void TUserView::UserCountChange(int count)
{
    if (OnUserCountChange)
        OnUserCountChange(count);
}

int TUserView::RowAt(int y) const
{
    // Adds the scroll offset to the viewport y: offset 50, y 30 and height 36 give row 80/36 = 2.
    // The y >= 0 test is needed because truncation would put small negative y in row 0.
    const int row = (y + verticalScrollBar()->value()) / rowHeight_;
    return y >= 0 && row < RowCount() ? row : -1;
}

void TUserView::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // The range is the content height minus the viewport and never negative: 10 rows of 36 in a
    // 200-pixel viewport give a maximum of 160.
    bar->setRange(0, std::max(0, RowCount() * rowHeight_ - viewport()->height()));
    viewport()->update();
}

void TUserView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport height changes both the page step and the range.
    UpdateScrollBar();
}

void TUserView::mousePressEvent(QMouseEvent* event)
{
    // Only a plain press on a row counts.
    const int row = RowAt(event->position().toPoint().y());
    if (row < 0 || event->modifiers() != Qt::NoModifier)
        return;
    const int32_t number = rows_[static_cast<size_t>(row)]->UserNumber();
    // buttons() must equal exactly one button; a press while another button is held is ignored.
    if (event->buttons() == Qt::LeftButton) {
        selected_ = row;
        viewport()->update();
        if (OnSelectUser)
            OnSelectUser(number);
    } else if (event->buttons() == Qt::RightButton) {
        selected_ = row;
        viewport()->update();
        if (OnOperateUser)
            OnOperateUser(number, event->globalPosition().toPoint());
    }
}

void TUserView::mouseMoveEvent(QMouseEvent* event)
{
    const int row = RowAt(event->position().toPoint().y());
    // Repaints only when the pointer crosses into another row or off the rows.
    if (row != hot_) {
        hot_ = row;
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TUserView::leaveEvent(QEvent* event)
{
    hot_ = -1;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

QPixmap TUserView::Picture(const QString& name) const
{
    const QString file = pathRes_ + name;
    // A missing file gives a null pixmap, and every caller then skips drawing.
    return QFile::exists(file) ? QPixmap(file) : QPixmap();
}

QPixmap TUserView::NamedPicture(const std::string& serverName) const
{
    const std::string name = PlainFileName(serverName);
    // ".bmp" is appended to the server's name; an empty plain name gives no picture.
    return name.empty() ? QPixmap() : Picture(Q(name) + ".bmp");
}

void TUserView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int offset = verticalScrollBar()->value();
    // The empty area is striped in row bands too.
    for (int band = 1; band * rowHeight_ < viewport()->height() + rowHeight_; band += 2)
        painter.fillRect(QRect(0, band * rowHeight_ - offset % (2 * rowHeight_), viewport()->width(), rowHeight_),
                         kStripe);
    // Painting starts at the first row the offset reaches and stops at the first row that begins
    // below the viewport.
    const int first = offset / rowHeight_;
    for (int row = first; row < RowCount() && row * rowHeight_ - offset < viewport()->height(); ++row)
        PaintRow(painter, row, QRect(0, row * rowHeight_ - offset, viewport()->width(), rowHeight_));
}

void TUserView::PaintRow(QPainter& painter, int row, const QRect& full) const
{
    const TRoomUser& user = *rows_[static_cast<size_t>(row)];
    const QRect r = full.adjusted(1, 1, -1, -1);
    // Hover wins over selection, and selection wins over the stripe.
    const QColor background = row == hot_ ? kHot : row == selected_ ? kSelected : row % 2 == 0 ? kStripe : Qt::white;
    painter.fillRect(full, background);

    // Head picture, or the King's and the Queen's.
    QPixmap head;
    if (user.UserNumber() == kingId_)
        head = Picture("H_King.bmp");
    else if (user.UserNumber() == queenId_)
        head = Picture("H_Queen.bmp");
    // Without a King or Queen picture, the user's head index picks from heads_, and an index
    // outside heads_ falls back to the first picture.
    if (head.isNull() && !heads_.isEmpty()) {
        const int index = user.HeadPicture();
        head = heads_.at(index >= 0 && index < heads_.size() ? index : 0);
    }
    const QRect headRect(r.left(), r.top() + (r.height() - kHead) / 2, kHead, kHead);
    if (!head.isNull())
        painter.drawPixmap(headRect, head);
    if (user.Hidden())
        if (const QPixmap mark = Picture("Stealth.bmp"); !mark.isNull())
            painter.drawPixmap(r.left(), r.top() + 22, mark);
    if (user.Muted())
        if (const QPixmap mark = Picture("Banned.bmp"); !mark.isNull())
            painter.drawPixmap(r.left() + 22, r.top() + 22, mark);

    // Mic, level and role pictures from the right.
    const int micIndex = user.MicState() != 0 ? user.MicState() + 1 : user.NoMicImage();
    // Icons are placed from the right edge: with r.right() 200, the mic is at 184, the level at
    // 167 and the role at 150.
    const int micLeft = r.right() - kIcon;
    const int iconTop = r.top() + (r.height() - kIcon) / 2;
    // A nonzero mic state is shifted up by one (state 1 uses image 2); otherwise NoMicImage is the
    // index, and an index outside mics_ draws nothing.
    if (micIndex >= 0 && micIndex < mics_.size())
        painter.drawPixmap(micLeft, iconTop, mics_.at(micIndex));
    const int levelLeft = micLeft - 17;
    const int roleLeft = levelLeft - 17;
    if (const QPixmap level = NamedPicture(user.LevelPicture()); !level.isNull())
        painter.drawPixmap(levelLeft, iconTop, level);
    if (user.RoomRole() != 0)
        if (const QPixmap role = NamedPicture(user.RolePicture()); !role.isNull())
            painter.drawPixmap(roleLeft, iconTop, role);

    // Nickname above, number below.
    const int textLeft = headRect.right() + 3;
    QFont font = this->font();
    // Each family is tried in turn, so the font can still be found where the first is missing.
    font.setFamilies({"宋体", "SimSun", "Noto Sans CJK SC"});
    font.setPointSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(WireColor(user.ShownColor()));
    const QRect upper(textLeft, r.top(), r.right() - textLeft, r.height() / 2);
    painter.drawText(upper, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(Q(Trim(user.Nickname())), Qt::ElideRight, upper.width()));
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(0x66, 0x66, 0x66));
    // The number line stops just short of the role icon column, and long text is cut with an
    // ellipsis.
    const QRect lower(textLeft, r.top() + r.height() / 2, roleLeft - 1 - textLeft, r.height() - r.height() / 2);
    painter.drawText(lower, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(QString::number(user.UserNumber()), Qt::ElideRight,
                                                      lower.width()));

    // A seal that has not run out by the local clock.
    if (user.SealNumber() > 0 && OnSeal && DateTimeNow() < user.SealExpiry()) {
        const QString file = OnSeal(user.SealNumber());
        // An empty or missing seal file draws nothing; the seal is centred vertically in the full
        // row, kSealLeft pixels in.
        if (!file.isEmpty() && QFile::exists(file)) {
            const QPixmap seal(file);
            painter.drawPixmap(full.left() + kSealLeft, full.top() + (full.height() - seal.height()) / 2, seal);
        }
    }
}

} // namespace vlk
