#pragma once

// The codec window: one line per element of the running graph, by name; a
// double-click opens that element's property page.

#include "media/engine/GraphFilters.h"

#include <QDialog>
#include <QList>

class QListWidget;

namespace namido {

class TDSDecForm : public QDialog {
    Q_OBJECT
public:
    explicit TDSDecForm(QWidget* owner);

    QListWidget* ListBox1 = nullptr;
    // Line i of ListBox1 names entry i; set before the window is shown.
    QList<media::GraphFilter> FFilterList;

    // The graph listed is going: the window closes, with any property page
    // it opened, rather than show elements no longer in any graph.
    void GraphReleased();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ListBox1DblClick();
    void FormClose();
};

} // namespace namido
