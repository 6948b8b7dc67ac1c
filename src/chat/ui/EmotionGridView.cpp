/*
 * Draws one page of a face grid and follows the mouse over it. Each move or release maps the
 * pointer to a face index through TEmotionGrid, and Hover updates the outlined cell and the
 * preview panel from that index. hovered_ is the outlined face and previewed_ the face loaded into
 * the preview; the preview reloads only when previewed_ changes. A left release on the previewed
 * face reports it through OnChoose. SetFaces keeps only a pointer to the faces, so the caller's
 * vector must stay alive while this view uses it.
 */
#include "chat/ui/EmotionGridView.h"

#include "chat/EmotionGrid.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vlk {
namespace {

using G = TEmotionGrid;

QRect ToRect(const TGridRect& r)
{
    return {r.x, r.y, r.w, r.h};
}

const QColor kGridLine(210, 210, 210);
const QColor kHoverLine(0, 128, 255);
constexpr int kPreviewZoomBelow = 40;

} // namespace

TEmotionGridView::TEmotionGridView(QWidget* parent) : QWidget(parent)
{
    setObjectName("EmotionGrid");
    // One extra pixel each way lets the last grid lines, drawn by paintEvent at x = kWidth and y =
    // kHeight, fall inside the widget.
    setFixedSize(G::kWidth + 1, G::kHeight + 1);
    // Without mouse tracking, mouseMoveEvent would arrive only while a button is held, and
    // hovering alone would not move the outline.
    setMouseTracking(true);

    preview_ = new QWidget(this);
    preview_->setObjectName("pnlPreview");
    preview_->setAttribute(Qt::WA_StyledBackground);
    preview_->setStyleSheet("#pnlPreview { background-color: #ffffff; border: 1px solid #8fb8ec; }"
                            "QLabel { background: transparent; border: none; color: #3a4a5e; }");
    previewPicture_ = new QLabel(preview_);
    previewPicture_->setAlignment(Qt::AlignCenter);
    previewTip_ = new QLabel(preview_);
    previewTip_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(preview_);
    layout->setContentsMargins(2, 4, 2, 3);
    layout->setSpacing(0);
    layout->addWidget(previewPicture_, 1);
    layout->addWidget(previewTip_);
    // The panel starts on the right side; Hover moves it whenever the face's PreviewSide is other
    // than Keep.
    preview_->setGeometry(ToRect(G::PreviewRect(G::TPreviewSide::Right)));
    preview_->hide();
    // The preview never takes the mouse from the grid below it.
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget* TEmotionGridView::Preview() const
{
    return preview_;
}

void TEmotionGridView::SetFaces(const std::vector<TEmotionInfo>* faces, std::vector<QPixmap> pictures, int page)
{
    faces_ = faces;
    pictures_ = std::move(pictures);
    page_ = page;
    // The old index may now name a different face or page, so the outline is reset to none; if it
    // was already -1, Hover returns at once.
    Hover(-1);
    update();
}

void TEmotionGridView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int count = faces_ ? static_cast<int>(faces_->size()) : 0;
    // first is the index of the page's first face in the whole list, and pictures_ is indexed the
    // same way: it holds one picture per face of the list, not per page.
    const int first = page_ * G::kPerPage;
    for (int face = first; face < std::min(count, first + G::kPerPage); ++face)
        if (static_cast<size_t>(face) < pictures_.size() && !pictures_[face].isNull())
            p.drawPixmap(ToRect(G::PictureRect(face)), pictures_[face]);
    p.setPen(kGridLine);
    // The <= draws kColumns + 1 lines, so the right edge at kWidth is closed; the rows work the
    // same way.
    for (int column = 0; column <= G::kColumns; ++column)
        p.drawLine(column * G::kCell, 0, column * G::kCell, G::kHeight);
    for (int row = 0; row <= G::kRows; ++row)
        p.drawLine(0, row * G::kCell, G::kWidth, row * G::kCell);
    if (hovered_ >= 0) {
        p.setPen(kHoverLine);
        p.setBrush(Qt::NoBrush);
        p.drawRect(ToRect(G::CellRect(hovered_)));
    }
}

void TEmotionGridView::Hover(int face)
{
    // While the pointer stays in one cell, nothing is repainted or reloaded.
    if (face == hovered_)
        return;
    hovered_ = face;
    update();
    const int count = faces_ ? static_cast<int>(faces_->size()) : 0;
    // Any index outside the faces hides the preview and forgets previewed_, so coming back to that
    // same face loads it again.
    if (face < 0 || face >= count) {
        preview_->hide();
        previewed_ = -1;
        return;
    }
    if (face == previewed_)
        return;
    previewed_ = face;
    const TEmotionInfo& info = (*faces_)[face];
    // Only one movie exists at a time; the label is then given a new movie, a pixmap or nothing.
    delete movie_;
    movie_ = nullptr;
    const QString file = QString::fromStdString(info.FileOrg);
    if (QFile::exists(file)) {
        movie_ = new QMovie(file, {}, this);
        // Small faces are shown twice their size, so the preview is worth its panel.
        const QSize size = QImageReader(file).size();
        // Example: a 24x24 file is shown at 48x48 and a 40-wide one at 80 wide, while a 41-wide
        // one keeps its own size.
        const QSize shown = size.isValid() && size.width() <= kPreviewZoomBelow ? size * 2 : size;
        // A readable file with any frame count other than one plays as an animation; a
        // single-frame or unreadable movie is shown as a still pixmap scaled to fit, keeping its
        // aspect ratio.
        if (movie_->isValid() && movie_->frameCount() != 1) {
            movie_->setScaledSize(shown);
            previewPicture_->setMovie(movie_);
            movie_->start();
        } else {
            previewPicture_->setPixmap(QPixmap(file).scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    } else {
        previewPicture_->clear();
    }
    previewTip_->setText(QString::fromStdString(info.tip));
    const G::TPreviewSide side = G::PreviewSide(face);
    if (side != G::TPreviewSide::Keep)
        preview_->setGeometry(ToRect(G::PreviewRect(side)));
    preview_->show();
}

void TEmotionGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Hover(G::FaceAt(page_, at.x(), at.y()));
}

void TEmotionGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    Hover(G::FaceAt(page_, at.x(), at.y()));
    // Hover has just run with the release point, so a click counts only if the release lands on
    // the face that is previewed; a release over an empty cell or outside the faces sends nothing.
    if (event->button() == Qt::LeftButton && previewed_ >= 0 && previewed_ == hovered_ && OnChoose)
        OnChoose((*faces_)[previewed_]);
}

void TEmotionGridView::leaveEvent(QEvent*)
{
    // Leaving the widget clears the outline and hides the preview.
    Hover(-1);
}

} // namespace vlk
