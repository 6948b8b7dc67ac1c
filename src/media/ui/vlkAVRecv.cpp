/*
 * Paints one panel. The receiver's media threads report new pictures through OnPicture, which
 * posts at most one queued repaint at a time. paintEvent draws the newest picture, the default
 * image or the background, then the band meter. Between pictures, meterTimer_ repaints only the
 * meter's corner. A recording failure warns the member and finishes the file, and OnStopRecord
 * announces every finished file.
 */
#include "media/ui/vlkAVRecv.h"

#include "media/audio/BandMeter.h"
#include "shell/ui/ShellHelpers.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>

namespace vlk {

namespace {

constexpr int kMeterIntervalMs = 50; // the analyser's own step

} // namespace

TvlkAVRecv::TvlkAVRecv(TAudioPlayout& playout, TReleaseThread& videoThread, QWidget* parent)
    : QWidget(parent), receiver_(playout, videoThread)
{
    // The receiver gets the initial 160 by 120 size here and each later one in resizeEvent, so
    // pictures come at the size they are drawn.
    resize(160, 120);
    // Every paint covers the whole rect, with either a full-size picture or a fill first, so Qt
    // need not clear it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    receiver_.SetViewSize(width(), height());
    receiver_.OnPicture = [this] { RequestRepaint(); };
    meterTimer_.setInterval(kMeterIntervalMs);
    // Between pictures only the meter's corner changes.
    connect(&meterTimer_, &QTimer::timeout, this, [this] { update(MeterArea()); });
    // Failures arrive as a queued call, so the notice and StopRecord run on the GUI thread.
    receiver_.OnRecordFailed = [this](const std::string& text) {
        QMetaObject::invokeMethod(
            this,
            [this, text = Q(text)] {
                ShowNotice(window(), QMessageBox::Warning, text);
                StopRecord();
            },
            Qt::QueuedConnection);
    };
}

TvlkAVRecv::~TvlkAVRecv()
{
    // The receiver's threads must no longer post to a widget that is going; a recording still
    // running is finished without telling anyone.
    receiver_.Stop();
    receiver_.OnPicture = nullptr;
    receiver_.OnRecordFailed = nullptr;
}

void TvlkAVRecv::Start(uint32_t broadcasterId, bool isSelf, uint32_t serverAddress, uint16_t serverPort,
                       int32_t mediaValue)
{
    // A recording holds one stream.
    StopRecord();
    receiver_.Start(broadcasterId, isSelf, serverAddress, serverPort, mediaValue);
    meterTimer_.start();
    update();
}

void TvlkAVRecv::Stop()
{
    // The recording is finished while the receiver still runs; then the meter stops and the
    // default image is loaded again.
    StopRecord();
    receiver_.Stop();
    meterTimer_.stop();
    ShowDefault();
}

void TvlkAVRecv::Suspend()
{
    // meterTimer_ keeps running, but paintEvent draws the meter only while the receiver and its
    // audio are active.
    receiver_.Suspend();
    ShowDefault();
}

void TvlkAVRecv::Resume()
{
    receiver_.Resume();
    update();
}

void TvlkAVRecv::SetDefaultImage(const QString& file)
{
    defaultImageFile_ = file;
    // While a stream is active the name is only stored; the next ShowDefault loads it.
    if (!Active())
        ShowDefault();
}

void TvlkAVRecv::SetBandWidth(int pixels)
{
    bandWidth_ = pixels;
    update();
}

void TvlkAVRecv::SetBandGap(int pixels)
{
    bandGap_ = pixels;
    update();
}

QRect TvlkAVRecv::MeterArea() const
{
    // All bands at full level give the tallest bars, so the rect spans every place a bar can
    // reach: from x 0 to the last bar's right edge, down to the baseline inclusive. No bars gives
    // an empty rect, and updating that repaints nothing.
    TBandAnalyser::TBands loud;
    loud.fill(1.0f);
    const TMeterBars all = MeterBars(loud, bandWidth_, bandGap_);
    if (all.count == 0)
        return {};
    const TMeterBar& last = all.bars[all.count - 1];
    return QRect(0, 0, last.left + last.width, TMeterBars::kBaseline + 1);
}

void TvlkAVRecv::ShowDefault()
{
    defaultImage_ = QImage();
    // A missing or unreadable file leaves defaultImage_ null, and PaintPicture then fills with the
    // background.
    if (!defaultImageFile_.isEmpty() && QFileInfo::exists(defaultImageFile_))
        defaultImage_.load(defaultImageFile_);
    update();
}

void TvlkAVRecv::RequestRepaint()
{
    // One repaint waits at a time: the pictures that come meanwhile replace each other in the slot.
    if (!repaintPending_.exchange(true, std::memory_order_acq_rel))
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void TvlkAVRecv::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    receiver_.SetViewSize(width(), height());
}

bool TvlkAVRecv::SaveSnapshot(const QString& fileName)
{
    QImage view(size(), QImage::Format_RGB32);
    QPainter painter(&view);
    PaintPicture(painter);
    painter.end();
    return view.save(fileName, "BMP");
}

bool TvlkAVRecv::StartRecord(const QString& fileName)
{
    std::string error;
    if (receiver_.StartRecord(fileName.toStdString(), error))
        return true;
    // A failure with an empty error gets no notice.
    if (!error.empty())
        ShowNotice(window(), QMessageBox::Warning, Q(error));
    return false;
}

void TvlkAVRecv::StopRecord()
{
    const std::string file = receiver_.StopRecord();
    // An empty name means no recording ran, so the signal goes out only for a finished file.
    if (!file.empty())
        emit OnStopRecord(this, Q(file));
}

void TvlkAVRecv::PaintPicture(QPainter& painter)
{
    const TPicture* picture = receiver_.TakeNewest();
    if (picture && picture->width > 0) {
        // The QImage wraps the picture's pixels without copying, with 4 bytes per pixel per row,
        // and is used only within this paint.
        const QImage image(picture->pixels.data(), picture->width, picture->height, picture->width * 4,
                           QImage::Format_RGB32);
        // Until the first picture at a new size comes, the old one sits in the corner.
        if (picture->width != width() || picture->height != height())
            painter.fillRect(rect(), palette().window());
        painter.drawImage(0, 0, image);
    } else if (!defaultImage_.isNull()) {
        // A panel the room window shrank shows the whole image, not its corner.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), defaultImage_);
    } else {
        painter.fillRect(rect(), palette().window());
    }
}

void TvlkAVRecv::paintEvent(QPaintEvent*)
{
    repaintPending_.store(false, std::memory_order_release);
    QPainter painter(this);
    PaintPicture(painter);
    if (!Active() || !receiver_.AudioRecv().Active())
        return;
    const TMeterBars meter = MeterBars(receiver_.AudioRecv().Analyser().Bands(), bandWidth_, bandGap_);
    for (size_t i = 0; i < meter.count; ++i) {
        const TMeterBar& bar = meter.bars[i];
        const QRect area(bar.left, bar.top, bar.width, bar.height);
        // The ramp runs from each bar's bottom to its own top, green to yellow at 70 % to red, so
        // even a short bar ends in red.
        QLinearGradient ramp(0, bar.top + bar.height, 0, bar.top);
        ramp.setColorAt(0, QColor(0, 128, 0));
        ramp.setColorAt(0.7, QColor(255, 255, 0));
        ramp.setColorAt(1, QColor(255, 0, 0));
        painter.fillRect(area, ramp);
    }
}

} // namespace vlk
