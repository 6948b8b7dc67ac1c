/*
 * Draws and runs a tab bar where each tab stands for a page widget. The tab rules (order, active,
 * hot and attention states, tab rectangles) live in a TTabList; this code does the drawing, mouse
 * tracking, focus and callbacks. Adding or removing a tab lays the list out again, refreshes the
 * half-second blink timer so that it runs only while some tab is in the attention state, and
 * repaints. Painting draws the inactive tabs, then the base line, then the active tab on top. Tabs
 * created as forms are closed and freed with deleteLater when they leave the bar.
 */
#include "hall/ui/TabsBar.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <utility>

namespace vlk {

namespace {

// Fill and outline colours for the drawn tabs; kActiveHot fills both the active and the hot tab,
// and kAccent is the strip along the active tab's rounded side.
const QColor kAttention(133, 147, 181);
const QColor kActiveHot(182, 189, 210);
const QColor kEdge(150, 160, 186);
const QColor kEdgeHot(112, 126, 162);
const QColor kEdgeActive(84, 100, 146);
const QColor kAccent(240, 150, 40);

// Half period of the attention blink: each timeout flips blinkOn_, so a full on-and-off cycle
// takes 1000 ms.
constexpr int kBlinkMs = 500;
constexpr qreal kRadius = 5;
constexpr int kPadding = 6;
constexpr int kIconGap = 4;
// Tabs other than the active one stand this much lower, so the active one reads as in front.
constexpr int kInactiveInset = 2;

QFont MakeDefaultFont()
{
    // Starts from the application font so its other attributes carry over. Tahoma is used only
    // when the font database lists it (compared ignoring case), and the size is fixed at 13 pixels
    // whatever the family.
    QFont font = QApplication::font();
    if (QFontDatabase::families().contains("Tahoma", Qt::CaseInsensitive))
        font.setFamily("Tahoma");
    font.setPixelSize(13);
    return font;
}

bool Horizontal(TTabPosition position)
{
    // Top and bottom bars run their tabs along x; left and right bars run them along y.
    return position == TTabPosition::tpTop || position == TTabPosition::tpBottom;
}

// Tab shapes are drawn in one frame: `length` along the bar, `depth` across it, the rounded side
// at y = 0 and the side standing on the bar's edge at y = depth. This maps that frame onto the
// tab's rectangle: the edge named by the position is the one the tab stands on.
QTransform TabFrame(const QRect& r, TTabPosition position)
{
    const qreal left = r.left();
    const qreal top = r.top();
    switch (position) {
    // For tpTop with r = (10, 0, 100, 21), frame point (0, 0) on the rounded side maps to (10, 21)
    // and (0, 21) on the standing edge maps to (10, 0), so the tab hangs from the top line.
    case TTabPosition::tpTop: return QTransform(1, 0, 0, -1, left, top + r.height());
    case TTabPosition::tpBottom: return QTransform(1, 0, 0, 1, left, top);
    // Left and right swap the axes. Frame x runs down the rectangle, and frame y runs right to
    // left for tpLeft (standing on the left edge) and left to right for tpRight.
    case TTabPosition::tpLeft: return QTransform(0, 1, -1, 0, left + r.width(), top);
    case TTabPosition::tpRight: return QTransform(0, 1, 1, 0, left, top);
    }
    // Reached only by a position value outside the four cases; the identity leaves the frame
    // unmapped.
    return {};
}

// The outline from the standing edge round the rounded side and back, left open at the bottom.
QPainterPath TabOutline(qreal length, qreal depth, qreal inset)
{
    // Half-pixel offsets put a 1-pixel pen on pixel centres. The inset moves the rounded side
    // towards the standing edge, so the tab is shorter.
    const qreal l = 0.5;
    const qreal r = length - 0.5;
    const qreal t = inset + 0.5;
    QPainterPath path(QPointF(l, depth));
    path.lineTo(l, t + kRadius);
    // In the frame, a sweep of -90 from 180 turns the left corner onto the top side, and the
    // second arc, from 90, turns onto the right side.
    path.arcTo(QRectF(l, t, 2 * kRadius, 2 * kRadius), 180, -90);
    path.lineTo(r - kRadius, t);
    path.arcTo(QRectF(r - 2 * kRadius, t, 2 * kRadius, 2 * kRadius), 90, -90);
    // The path stays open at the standing edge, so stroking it leaves that side without a line and
    // the tab joins its page; callers close a copy for filling.
    path.lineTo(r, depth);
    return path;
}

} // namespace

TObjectTab::TObjectTab(TTabsBar* bar, QString caption, QWidget* control, bool form)
    : bar_(bar), caption_(std::move(caption)), form_(form), control(control)
{
}

void TObjectTab::SetImageIndex(int index)
{
    imageIndex_ = index;
    // Repaints only this tab's rectangle, since its picture index affects nothing else.
    bar_->update(Rect());
}

void TObjectTab::SetState(int value)
{
    // Goes through the bar so that a state the list accepts also raises the page for tsActive,
    // refreshes blinking and repaints.
    bar_->SetTabState(*this, value);
}

TTabsBar::TTabsBar(QWidget* parent) : QWidget(parent), defaultFont_(MakeDefaultFont())
{
    setFont(defaultFont_);
    // Mouse tracking delivers move events without a pressed button, which hot-tab tracking needs;
    // the timer's lambda only flips the blink phase and repaints, and UpdateBlink decides when it
    // runs.
    setMouseTracking(true);
    resize(sizeHint());
    blink_.setInterval(kBlinkMs);
    connect(&blink_, &QTimer::timeout, this, [this] {
        blinkOn_ = !blinkOn_;
        update();
    });
}

TTabsBar::~TTabsBar() = default;

TObjectTab* TTabsBar::AddTab(const QString& caption, QWidget* control, bool form)
{
    TObjectTab& tab = list_.Add(std::make_unique<TObjectTab>(this, caption, control, form));
    // The control is raised and focused before OnAddTab fires. The blink is refreshed afterwards,
    // so it covers any state the handler set.
    BringToFront(control);
    Relayout();
    if (OnAddTab)
        OnAddTab(this, &tab);
    UpdateBlink();
    update();
    return &tab;
}

void TTabsBar::RemoveTab(QWidget* control)
{
    // Controls without a tab are ignored. If the active tab is the one going, OnTabMouseLeave
    // fires while it still exists.
    if (list_.IndexOf(control) < 0)
        return;
    if (TObjectTab* active = list_.ActiveTab(); active && active->Control() == control && OnTabMouseLeave)
        OnTabMouseLeave(active);
    // The list hands back ownership. Layout is redone before the form is closed, and the tab
    // object is destroyed before OnDeleteTab fires, so the handler cannot reach it.
    std::unique_ptr<TObjectTab> tab = list_.Remove(control);
    Relayout();
    CloseForm(*tab);
    tab.reset();
    if (OnDeleteTab)
        OnDeleteTab(this);
    // Reapplies the index the list chose after the removal: this raises and focuses the new active
    // page and starts or stops the blink.
    SetActiveTabIndex(list_.ActiveTabIndex());
}

void TTabsBar::RemoveTabAt(int index)
{
    // An index with no tab does nothing.
    if (TObjectTab* tab = list_.Tabs(index))
        RemoveTab(tab->Control());
}

void TTabsBar::CloseAll()
{
    // Clear hands back every tab; each form is closed in turn, and the tabs are destroyed when the
    // loop ends.
    for (auto& tab : list_.Clear())
        CloseForm(*tab);
    // Forgetting the front control makes the next BringToFront move the focus even when the same
    // widget comes back.
    front_.clear();
    UpdateBlink();
    update();
}

void TTabsBar::MarkTab(QWidget* control)
{
    // Only a control the list marks causes a repaint, and only of its own tab.
    if (TObjectTab* tab = list_.Mark(control)) {
        UpdateBlink();
        update(tab->Rect());
    }
}

void TTabsBar::SetActiveTabIndex(int index)
{
    // The blink is refreshed and the bar repainted even when the list returns no tab for the
    // index.
    if (TObjectTab* tab = list_.SetActiveTabIndex(index))
        BringToFront(tab->Control());
    UpdateBlink();
    update();
}

void TTabsBar::SetTabState(TObjectTab& tab, int state)
{
    // A state the list refuses leaves everything as it was.
    if (!list_.SetState(tab, state))
        return;
    if (state == tsActive)
        BringToFront(tab.Control());
    UpdateBlink();
    update();
}

// The page on show takes the keyboard, so that typing goes into it; the focus stays where the
// member put it while the same page stays in front.
void TTabsBar::BringToFront(QWidget* control)
{
    if (!control)
        return;
    // The page is raised every time, even when it is already the front one. std::exchange stores
    // the new control and yields the old one in a single step.
    control->raise();
    if (std::exchange(front_, control) != control)
        control->setFocus(Qt::OtherFocusReason);
}

void TTabsBar::SetBGTransparent(bool on)
{
    bgTransparent_ = on;
    update();
}

void TTabsBar::SetDefaultFont(const QFont& font)
{
    defaultFont_ = font;
    update();
}

void TTabsBar::SetUseSkinFont(bool on)
{
    useSkinFont_ = on;
    update();
}

void TTabsBar::SetTabWidth(int width)
{
    // The width is kept at 1 or more before the list lays the tabs out with it; SetInterval
    // likewise keeps the gap at 0 or more.
    tabWidth_ = std::max(1, width);
    Relayout();
    update();
}

void TTabsBar::SetInterval(int gap)
{
    interval_ = std::max(0, gap);
    Relayout();
    update();
}

void TTabsBar::SetTabPosition(TTabPosition position)
{
    position_ = position;
    Relayout();
    update();
}

void TTabsBar::SetImages(const QList<QPixmap>& images)
{
    images_ = images;
    update();
}

void TTabsBar::SetSkinPictures(const QList<QPixmap>& byState)
{
    skinPictures_ = byState;
    update();
}

void TTabsBar::TrackHot(TObjectTab* under)
{
    // The list reports the tab that lost the hot state and the one that gained it. Each gets only
    // its own rectangle repainted, and the leave callback fires before the enter one.
    const auto change = list_.TrackHot(under);
    if (change.Left) {
        update(change.Left->Rect());
        if (OnTabMouseLeave)
            OnTabMouseLeave(change.Left);
    }
    if (change.Entered) {
        update(change.Entered->Rect());
        if (OnTabMouseEnter)
            OnTabMouseEnter(change.Entered);
    }
}

// Tabs that share a crowded bar shorten their captions; the tip gives the whole one.
bool TTabsBar::event(QEvent* event)
{
    // Events other than tool tips go to QWidget. Returning true for every tool tip stops the
    // default handling, and over empty bar space the tip is hidden.
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    if (const TObjectTab* tab = list_.TabAt(help->pos().x(), help->pos().y()))
        QToolTip::showText(help->globalPos(), tab->Caption(), this, tab->Rect());
    else
        QToolTip::hideText();
    return true;
}

void TTabsBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    TObjectTab* tab = list_.TabAt(at.x(), at.y());
    // A press outside every tab gets QWidget's default handling.
    if (!tab) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Only the left button activates a tab, but OnTabMouseDown fires for every button, after any
    // activation.
    if (event->button() == Qt::LeftButton)
        SetActiveTabIndex(list_.IndexOf(tab));
    if (OnTabMouseDown)
        OnTabMouseDown(event->button(), event->modifiers(), tab);
}

void TTabsBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Over empty bar space TabAt gives nullptr, which clears the hot tab.
    TrackHot(list_.TabAt(at.x(), at.y()));
    QWidget::mouseMoveEvent(event);
}

void TTabsBar::leaveEvent(QEvent* event)
{
    TrackHot(nullptr);
    QWidget::leaveEvent(event);
}

void TTabsBar::resizeEvent(QResizeEvent* event)
{
    // Tab rectangles depend on the widget size, so they are laid out again before the base class
    // handles the resize.
    Relayout();
    QWidget::resizeEvent(event);
}

void TTabsBar::Relayout()
{
    list_.Layout(tabWidth_, interval_, position_, width(), height());
}

// Attention blinks while any tab asks for it; the blink starts in the attention colour so that
// a freshly marked tab shows at once.
void TTabsBar::UpdateBlink()
{
    // A running timer is left alone when another tab is marked, which keeps the blink in phase.
    // Stopping resets the phase to on, so the next attention starts lit.
    bool any = false;
    for (int i = 0; i < list_.TabCount(); ++i)
        any = any || list_.Tabs(i)->State() == tsAttention;
    if (any && !blink_.isActive()) {
        blinkOn_ = true;
        blink_.start();
    } else if (!any) {
        blink_.stop();
        blinkOn_ = true;
    }
}

// Freed later: the form may be the one that asked for its own removal and still be running.
void TTabsBar::CloseForm(TObjectTab& tab)
{
    // QPointer watches the widget through close(): if a close handler deletes it, deleteLater is
    // skipped. Controls not created as forms are never closed here.
    QPointer<QWidget> control = tab.Control();
    if (!tab.IsForm() || !control)
        return;
    control->close();
    if (control)
        control->deleteLater();
}

QFont TTabsBar::PaintFont() const
{
    return useSkinFont_ ? font() : defaultFont_;
}

void TTabsBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a transparent background nothing is filled, so whatever lies behind the bar shows
    // between the tabs.
    if (!bgTransparent_)
        painter.fillRect(rect(), palette().window());

    // Hidden tabs are skipped.
    for (int i = 0; i < list_.TabCount(); ++i)
        if (const TObjectTab* tab = list_.Tabs(i); tab->Visible() && i != list_.ActiveTabIndex())
            PaintTab(painter, *tab);

    // The line the tabs stand on; the active tab is drawn over it and opens onto its page.
    painter.setPen(QPen(kEdgeActive, 1));
    // The half-pixel inset puts the 1-pixel line on the outermost row or column of pixels, on the
    // side the tabs stand on.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (position_) {
    case TTabPosition::tpTop: painter.drawLine(r.topLeft(), r.topRight()); break;
    case TTabPosition::tpBottom: painter.drawLine(r.bottomLeft(), r.bottomRight()); break;
    case TTabPosition::tpLeft: painter.drawLine(r.topLeft(), r.bottomLeft()); break;
    case TTabPosition::tpRight: painter.drawLine(r.topRight(), r.bottomRight()); break;
    }

    if (const TObjectTab* active = list_.ActiveTab(); active && active->Visible())
        PaintTab(painter, *active);
}

void TTabsBar::PaintTab(QPainter& painter, const TObjectTab& tab) const
{
    const QRect area = tab.Rect();
    const bool attentionOn = tab.State() == tsAttention && blinkOn_;
    // During the off phase an attention tab borrows the normal look. For example, tsAttention with
    // blinkOn_ false gives look tsNormal and attentionOn false, so the tab alternates between
    // attention colours and plain ones.
    const int look = tab.State() == tsAttention && !blinkOn_ ? tsNormal : tab.State();

    // A skin picture for the look replaces the drawn shape. value() gives a null pixmap for a
    // missing index, which falls through to the drawing below.
    const QPixmap skin = skinPictures_.value(look);
    if (!skin.isNull()) {
        painter.drawPixmap(area, skin);
        PaintContent(painter, tab, area);
        return;
    }

    const bool horizontal = Horizontal(position_);
    const qreal length = horizontal ? area.width() : area.height();
    const qreal depth = horizontal ? area.height() : area.width();
    // The active tab spans the full depth; a hot tab is 1 pixel shallower and every other tab
    // kInactiveInset shallower.
    const qreal inset = look == tsActive ? 0 : look == tsHot ? 1 : kInactiveInset;

    QColor fill = palette().color(QPalette::Button);
    QColor edge = kEdge;
    if (look == tsActive) {
        fill = kActiveHot;
        edge = kEdgeActive;
    } else if (look == tsHot) {
        fill = kActiveHot;
        edge = kEdgeHot;
    } else if (attentionOn) {
        fill = kAttention;
        edge = kEdgeActive;
    }

    painter.save();
    // Passing true combines the frame with the painter's current transform; coordinates stay in
    // the tab frame until the restore.
    painter.setTransform(TabFrame(area, position_), true);
    const QPainterPath outline = TabOutline(length, depth, inset);
    QPainterPath body = outline;
    body.closeSubpath();

    // Lighter towards the rounded side, the plain colour from the middle to the standing edge.
    QLinearGradient gradient(0, inset, 0, depth);
    // The gradient runs in frame coordinates from the rounded side to the standing edge; lighter()
    // takes a percentage, so normal tabs lighten by 6% and the others by 12%.
    gradient.setColorAt(0, fill.lighter(look == tsNormal ? 106 : 112));
    gradient.setColorAt(0.55, fill);
    gradient.setColorAt(1, fill);
    painter.fillPath(body, gradient);

    if (look == tsActive) {
        painter.save();
        painter.setClipPath(body);
        // A 3-pixel strip at the rounded end, clipped to the shape so that it follows the corners.
        painter.fillRect(QRectF(0, 0, length, 3), kAccent);
        painter.restore();
    }
    painter.setPen(QPen(edge, 1));
    painter.drawPath(outline);
    painter.restore();

    // Content is drawn after the restore, in widget coordinates, so the frame never mirrors or
    // rotates the caption.
    PaintContent(painter, tab, area);
}

void TTabsBar::PaintContent(QPainter& painter, const TObjectTab& tab, const QRect& area) const
{
    const int state = tab.State();
    // Uses the tab's real state rather than its look: an attention tab shows bold white text only
    // in the on phase, and in the off phase the same dark text as a normal tab.
    const bool attentionOn = state == tsAttention && blinkOn_;
    QFont font = PaintFont();
    font.setBold(state == tsActive || attentionOn);
    painter.setFont(font);
    painter.setPen(attentionOn                                 ? QColor(Qt::white)
                   : state == tsNormal || state == tsAttention ? QColor(52, 58, 72)
                                                               : QColor(16, 24, 44));
    const QFontMetrics metrics(font);

    QPixmap icon = images_.value(tab.ImageIndex());
    // kPadding is kept on the left and right and 2 pixels at top and bottom, whatever the
    // position.
    const QRect content = area.adjusted(kPadding, 2, -kPadding, -2);
    const int iconLimit = Horizontal(position_) ? content.height() : content.width();
    if (!icon.isNull() && (icon.width() > iconLimit || icon.height() > iconLimit)) {
        // An icon larger than the content's cross size is shrunk to fit it, keeping its aspect;
        // the target size is in device pixels, iconLimit times the ratio.
        icon = icon.scaled(iconLimit * icon.devicePixelRatio(), iconLimit * icon.devicePixelRatio(),
                           Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A tab shortened to share a crowded bar keeps room for a character of its caption rather
    // than its picture.
    if (!icon.isNull() && Horizontal(position_) && !tab.Caption().isEmpty() &&
        content.width() - icon.deviceIndependentSize().width() - kIconGap <
            metrics.horizontalAdvance(tab.Caption().left(1) + QStringLiteral("\u2026")))
        icon = QPixmap();
    const QSize iconSize = icon.isNull() ? QSize() : icon.deviceIndependentSize().toSize();
    const int gap = icon.isNull() ? 0 : kIconGap;

    if (Horizontal(position_)) {
        // Example: a 100-pixel tab gives 88 of content; a 16-pixel icon and the 4-pixel gap leave
        // 68 for the elided caption. A 50-pixel caption makes the total 70, so drawing starts 9
        // pixels in.
        const int room = content.width() - iconSize.width() - gap;
        const QString text = metrics.elidedText(tab.Caption(), Qt::ElideRight, std::max(0, room));
        const int total = iconSize.width() + gap + metrics.horizontalAdvance(text);
        int x = content.left() + (content.width() - total) / 2;
        if (!icon.isNull()) {
            painter.drawPixmap(x, content.top() + (content.height() - iconSize.height()) / 2, icon);
            x += iconSize.width() + gap;
        }
        // The text rectangle ends at the content's right edge, so the caption never runs into the
        // padding.
        painter.drawText(QRect(x, content.top(), content.right() - x + 1, content.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }

    // One character per line; what does not fit ends in an ellipsis.
    const int line = metrics.height();
    // Example: 88 pixels of content, 16-pixel lines and no icon give 5 lines, so a 7-character
    // caption keeps 4 characters plus the ellipsis. With 0 lines no characters are drawn.
    const int lines = std::max(0, (content.height() - iconSize.height() - gap) / line);
    QStringList chars;
    for (const QChar c : tab.Caption())
        chars << QString(c);
    if (chars.size() > lines) {
        chars = chars.mid(0, std::max(0, lines - 1));
        if (lines > 0)
            chars << QStringLiteral("\u2026");
    }
    const int total = iconSize.height() + gap + static_cast<int>(chars.size()) * line;
    int y = content.top() + (content.height() - total) / 2;
    if (!icon.isNull()) {
        painter.drawPixmap(content.left() + (content.width() - iconSize.width()) / 2, y, icon);
        y += iconSize.height() + gap;
    }
    for (const QString& c : chars) {
        painter.drawText(QRect(content.left(), y, content.width(), line), Qt::AlignCenter, c);
        y += line;
    }
}

} // namespace vlk
