/*
 * Shows a popup emoticon picker with one tab per group that PickerGroups returns. Each tab's faces
 * appear in a TEmotionGridView one page at a time. Changing tab, the page buttons and ShowPage all
 * keep page_, the grid, the button states and the "n/m" label in step. Choosing a face closes the
 * popup and hands the face to OnSelectEmotion. ShowAt places the popup near a screen point inside
 * that screen's free area.
 */
#include "chat/ui/frmSelectEmotion.h"

#include "chat/EmotionGrid.h"
#include "chat/ui/EmotionGridView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

namespace vlk {
namespace {

using G = TEmotionGrid;

// A still picture at picker size; the colour of its bottom-left pixel is transparent.
QPixmap StillPicture(const std::string& file)
{
    // A file that cannot be read yields an empty pixmap, and the grid receives that in its place.
    QImage image(QString::fromStdString(file));
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    // Keying applies only when the bottom-left pixel is opaque. Then every pixel of exactly that
    // colour becomes fully transparent.
    if (qAlpha(key) == 255)
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == key)
                    image.setPixel(x, y, qRgba(0, 0, 0, 0));
    if (image.size() != QSize(G::kPicture, G::kPicture))
        image = image.scaled(G::kPicture, G::kPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

} // namespace

TfrmSelectEmotion::TfrmSelectEmotion(const TEmotion& emotion, QWidget* owner)
    : QWidget(owner, Qt::Popup), emotion_(emotion), groups_(PickerGroups(emotion))
{
    setObjectName("frmSelectEmotion");
    setWindowTitle("选择表情");
    // Closing deletes the popup, so a picker is meant to be shown once.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(kWidth, kHeight);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName("tabGroups");
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    // Tab i shows groups_[i], an index into emotion.Groups(). CurrentGroup maps it back the same
    // way.
    for (int group : groups_)
        tabs_->addTab(QString::fromStdString(emotion.Groups()[group].Name));
    grid_ = new TEmotionGridView(this);
    grid_->OnChoose = [this](const TEmotionInfo& face) { Choose(face); };

    btnPrior_ = new QPushButton("上页", this);
    btnNext_ = new QPushButton("下页", this);
    lblPage_ = new QLabel(this);
    lblPage_->setObjectName("lblPage");
    auto* btnClose = new QPushButton("关闭", this);
    for (QPushButton* b : {btnPrior_, btnNext_, btnClose}) {
        b->setFixedSize(54, 24);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(btnPrior_, &QPushButton::clicked, this, &TfrmSelectEmotion::PriorPage);
    connect(btnNext_, &QPushButton::clicked, this, &TfrmSelectEmotion::NextPage);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(tabs_, &QTabBar::currentChanged, this, &TfrmSelectEmotion::SelectGroup);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(btnPrior_);
    bottom->addWidget(btnNext_);
    bottom->addWidget(lblPage_);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 3);
    layout->setSpacing(2);
    layout->addWidget(tabs_);
    layout->addWidget(grid_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addLayout(bottom);
    // Shows the first group's first page before the popup appears.
    SelectGroup(0);
}

int TfrmSelectEmotion::GroupCount() const
{
    return static_cast<int>(groups_.size());
}

const TEmotionGroup* TfrmSelectEmotion::CurrentGroup() const
{
    const int tab = tabs_->currentIndex();
    // Returns null when no tab is selected, for example when there are no groups.
    return tab >= 0 && tab < GroupCount() ? &emotion_.Groups()[groups_[tab]] : nullptr;
}

int TfrmSelectEmotion::PageCount() const
{
    const TEmotionGroup* group = CurrentGroup();
    // With no group the count is based on zero faces.
    return G::PageCount(group ? static_cast<int>(group->Faces.size()) : 0);
}

QString TfrmSelectEmotion::PageText() const
{
    return lblPage_->text();
}

void TfrmSelectEmotion::SelectGroup(int tab)
{
    // Called by the tab bar, the index already matches. Called directly, it moves the tab, and the
    // tab's signal runs this again with a matching index.
    if (tab != tabs_->currentIndex())
        tabs_->setCurrentIndex(tab);
    // Every group opens on its first page.
    page_ = 0;
    ShowPage();
}

void TfrmSelectEmotion::NextPage()
{
    // Stops at the last page, as PriorPage stops at the first. The button states set in ShowPage
    // follow the same limits.
    if (page_ + 1 < PageCount()) {
        ++page_;
        ShowPage();
    }
}

void TfrmSelectEmotion::PriorPage()
{
    if (page_ > 0) {
        --page_;
        ShowPage();
    }
}

void TfrmSelectEmotion::ShowPage()
{
    const TEmotionGroup* group = CurrentGroup();
    std::vector<QPixmap> pictures;
    if (group) {
        const auto& images = emotion_.Images();
        // Builds a picture for every face of the group, not just the visible page. The grid is
        // given the page number to choose from them.
        for (size_t i = 0; i < group->Faces.size(); ++i) {
            // A group's faces use consecutive images: if FirstImageIndex is 40, face 3 shows image
            // 43. An index past the end gives an empty pixmap.
            const size_t index = group->FirstImageIndex + i;
            pictures.push_back(index < images.size() ? StillPicture(images[index]) : QPixmap());
        }
    }
    grid_->SetFaces(group ? &group->Faces : nullptr, std::move(pictures), page_);
    btnPrior_->setEnabled(page_ > 0);
    btnNext_->setEnabled(page_ + 1 < PageCount());
    // Pages are shown from 1, so page_ 0 of 3 pages reads "1/3".
    lblPage_->setText(QString("%1/%2").arg(page_ + 1).arg(PageCount()));
}

void TfrmSelectEmotion::Choose(const TEmotionInfo& face)
{
    // Copied before close(), because closing starts tearing the popup down and face may refer to
    // the grid's data.
    const TEmotionInfo chosen = face;
    close();
    if (OnSelectEmotion)
        OnSelectEmotion(chosen);
}

void TfrmSelectEmotion::ShowAt(QPoint screen)
{
    const QScreen* where = QGuiApplication::screenAt(screen);
    if (!where)
        where = QGuiApplication::primaryScreen();
    // Without any screen, a large fixed area stands in for the screen area.
    const QRect area = where ? where->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // G::PlaceAt gets the point, the popup's size and the free area, and returns the top-left
    // corner to move to.
    const TGridRect placed = G::PlaceAt(screen.x(), screen.y(), width(), height(),
                                        {area.x(), area.y(), area.width(), area.height()});
    move(placed.x, placed.y);
    show();
}

} // namespace vlk
