#pragma once

#include <QApplication>

namespace namido {

// The application object. An exception that escapes an event handler is shown
// in a critical message box captioned with the application title, and the
// program goes on.
class TNamidoApplication : public QApplication {
    Q_OBJECT
public:
    TNamidoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application title, the caption of every error box.
inline constexpr char16_t kApplicationTitle[] = u"ナミド3";

// Shows the standard error box with `text`.
void ShowErrorBox(const QString& text);

// Runs `handler`, showing any exception it raises in the error box. For
// handlers reached from outside Qt's event delivery.
template <typename Handler> void RunGuarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
}

} // namespace namido
