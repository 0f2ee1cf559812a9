#pragma once

// A widget laid over the video area (a child of it) that shows the picture
// beneath it, letter-box and subtitles too, instead of what lies between
// them: whatever it is raised over is covered while the picture shows
// through, as a hardware overlay's picture shows through a window painted in
// its colour key. It paints nothing of its own and takes the mouse as any
// widget does.

#include <QWidget>

namespace namido::media {

class VideoWindow;

class VideoCover : public QWidget {
    Q_OBJECT
public:
    explicit VideoCover(VideoWindow* video);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VideoWindow* video_;
};

} // namespace namido::media
