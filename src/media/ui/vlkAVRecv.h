#pragma once
// TvlkAVRecv: the picture of one audio/video panel. It paints the newest picture that its receiver
// (TAVReceiver: downlink, caches, decoding and scaling on the media threads) has finished at the
// widget's size, and over it the band meter of the broadcaster's sound. The GUI thread only paints:
// a new picture asks for one repaint, and a picture that comes before that repaint replaces the
// one waiting. With nothing to show it paints DefaultImage, or its background colour when that
// file does not exist. It records the picture it shows, with the sound, into an AVI file; the
// recording ends with StopRecord, when the panel stops or starts another stream, or by itself on a
// write error, and OnStopRecord names the finished file each time.
#include "media/video/AVReceiver.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>

class QPainter;

namespace vlk {

class TvlkAVRecv : public QWidget {
    Q_OBJECT
public:
    // Both outlive the widget: the client's playout and video media thread. A panel that shows
    // the own camera is taken off the sender's monitors (TvlkAVSend::RemoveMonitor) before it goes.
    // Thread: GUI. Locks: none.
    TvlkAVRecv(TAudioPlayout& playout, TReleaseThread& videoThread, QWidget* parent = nullptr);
    ~TvlkAVRecv() override;

    // Thread: GUI. Locks: the receiver's.
    void Start(uint32_t broadcasterId, bool isSelf, uint32_t serverAddress, uint16_t serverPort, int32_t mediaValue);
    void Stop();
    void Suspend();
    void Resume();
    void MuteAudio() { receiver_.MuteAudio(); }
    void UnmuteAudio() { receiver_.UnmuteAudio(); }
    // Thread: any. Locks: none.
    bool Active() const { return receiver_.Active(); }
    // Writes the picture as shown, at the widget's size and without the meter, as a BMP file.
    // Thread: GUI. Locks: none.
    bool SaveSnapshot(const QString& fileName);
    // Starts recording into fileName; false while nothing is shown yet, or when the file cannot be
    // made, which the member is told. True while a recording runs.
    // Thread: GUI. Locks: the receiver's record.
    bool StartRecord(const QString& fileName);
    // Finishes the file and raises OnStopRecord; nothing while not recording.
    // Thread: GUI. Locks: the receiver's record.
    void StopRecord();
    // Thread: GUI. Locks: the receiver's record.
    bool Recording() { return receiver_.Recording(); }

    // The image shown while no stream is; loaded at once when not Active.
    // Thread: GUI. Locks: none.
    void SetDefaultImage(const QString& file);
    QString DefaultImage() const { return defaultImageFile_; }
    // The meter's bar width and the gap between bars, in pixels.
    // Thread: GUI. Locks: none.
    void SetBandWidth(int pixels);
    void SetBandGap(int pixels);
    int BandWidth() const { return bandWidth_; }
    int BandGap() const { return bandGap_; }

    // The receiver underneath: the own panel's monitor for the sender, the analyser, the counters.
    // Thread: any. Locks: none.
    TAVReceiver& Receiver() { return receiver_; }

signals:
    // A recording ended; recordFile is complete and playable.
    void OnStopRecord(TvlkAVRecv* sender, const QString& recordFile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowDefault();
    // The newest picture, or the default image or background while there is none.
    void PaintPicture(QPainter& painter);
    // Where the meter's bars can stand.
    QRect MeterArea() const;
    void RequestRepaint();

    TAVReceiver receiver_;
    QString defaultImageFile_;
    QImage defaultImage_;
    int bandWidth_ = 3;
    int bandGap_ = 1;
    // The meter moves with the sound, pictures or not.
    QTimer meterTimer_;
    std::atomic<bool> repaintPending_{false};
};

} // namespace vlk
