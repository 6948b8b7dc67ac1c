#pragma once
// Animated pictures in the chat views: one QMovie per file for the whole program, shared by every
// view that shows the file. A view hands each new frame to its document under the picture's
// source text and repaints; a movie runs only while some view shows it.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QMovie;
class QPixmap;

namespace vlk {

class TMovieCache : public QObject {
    Q_OBJECT
public:
    static TMovieCache& Instance();

    // Calls onFrame with each new frame of the file's movie while viewer lives or until Detach.
    // False when the file is no animation (a still picture needs no movie).
    bool Attach(const QString& file, QObject* viewer, const std::function<void(const QPixmap&)>& onFrame);
    // The viewer stops following every movie.
    void Detach(QObject* viewer);

    // The movie of a file, when some view follows it.
    QMovie* Movie(const QString& file) const { return movies_.value(file); }

private:
    explicit TMovieCache(QObject* parent) : QObject(parent) {}
    QMovie* Load(const QString& file);
    void Release(QMovie* movie, QObject* viewer);

    QHash<QString, QMovie*> movies_;
    QHash<QMovie*, QSet<QObject*>> viewers_;
    QSet<QObject*> known_; // viewers whose end the cache watches
};

} // namespace vlk
