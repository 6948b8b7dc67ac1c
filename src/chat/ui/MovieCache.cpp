/*
 * Keeps one QMovie per file, shared by every viewer of that file. Attach loads or reuses the movie
 * through Load, records the viewer in viewers_ and forwards each frame to the viewer's callback.
 * Release takes a viewer off one movie and stops the movie once no viewer is left. Detach runs
 * Release over every movie, and a viewer's destruction triggers Detach on its own through the
 * watch kept in known_.
 */
#include "chat/ui/MovieCache.h"

#include <QCoreApplication>
#include <QMovie>
#include <QPixmap>

namespace vlk {

TMovieCache& TMovieCache::Instance()
{
    // Owned by the application object, so the movies go before the GUI does.
    static TMovieCache* cache = new TMovieCache(QCoreApplication::instance());
    return *cache;
}

QMovie* TMovieCache::Load(const QString& file)
{
    // A file is loaded only once, and a stored null counts as a hit, so a still picture is not
    // opened again.
    if (auto it = movies_.find(file); it != movies_.end())
        return it.value();
    auto* movie = new QMovie(file, {}, this);
    movie->setCacheMode(QMovie::CacheAll);
    // A single-frame file is kept as null, so Attach declines it and Movie() returns null.
    if (!movie->isValid() || movie->frameCount() == 1) {
        delete movie;
        movie = nullptr;
    }
    movies_.insert(file, movie);
    return movie;
}

bool TMovieCache::Attach(const QString& file, QObject* viewer, const std::function<void(const QPixmap&)>& onFrame)
{
    QMovie* movie = Load(file);
    if (!movie)
        return false;
    QSet<QObject*>& viewers = viewers_[movie];
    // Attaching the same viewer twice adds no second frame connection.
    if (viewers.contains(viewer))
        return true;
    viewers.insert(viewer);
    // Each viewer gets one destroyed-handler, however many movies it follows.
    if (!known_.contains(viewer)) {
        known_.insert(viewer);
        connect(viewer, &QObject::destroyed, this, [this](QObject* gone) {
            known_.remove(gone);
            Detach(gone);
        });
    }
    // The connection's context is the viewer, so it ends when the viewer is destroyed or is
    // released.
    connect(movie, &QMovie::frameChanged, viewer, [movie, onFrame](int) { onFrame(movie->currentPixmap()); });
    if (movie->state() != QMovie::Running)
        movie->start();
    return true;
}

void TMovieCache::Detach(QObject* viewer)
{
    for (QMovie* movie : movies_)
        if (movie && viewers_.value(movie).contains(viewer))
            Release(movie, viewer);
}

void TMovieCache::Release(QMovie* movie, QObject* viewer)
{
    // Cuts every connection from this movie to the viewer, frame forwarding included.
    disconnect(movie, nullptr, viewer, nullptr);
    QSet<QObject*>& viewers = viewers_[movie];
    viewers.remove(viewer);
    if (viewers.isEmpty())
        movie->stop();
}

} // namespace vlk
