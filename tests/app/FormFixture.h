#pragma once

// A shown main window of the program, with its settings file and recent-files
// list of the test's own, and the open queue drained by the test itself.

#include "FormTestAccess.h"

#include "fixtures.h"
#include "media/engine/MediaEngine.h"
#include "unicode/ProgramStateFile.h"
#include "unicode/wsFileOp.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace namido {

class FormFixture : public ::testing::Test {
protected:
    static constexpr int kBound = 20000; // generous: a slow machine must never fail a test

    void SetUp() override {
        MakeForm();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->OpenTimer1->stop(); // showing starts it
    }
    // A fresh window with default settings, not shown yet.
    void MakeForm() {
        ASSERT_TRUE(temp.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.filePath("data")));
        QFile::remove(SettingsFile());
        QFile::remove(StateFileBeside(SettingsFile()));
        form = std::make_unique<TNamido1Form>();
        access = std::make_unique<FormTestAccess>(*form);
    }
    void TearDown() override {
        form.reset();
        QFile::remove(SettingsFile());
        QFile::remove(StateFileBeside(SettingsFile()));
    }
    static QString SettingsFile() { return ChangeFileExtW(ParamStrW(0), ".ini"); }

    // Queues a file the way the open dialog does and lets the queue open it.
    void Open(const QString& path) {
        access->fileOpenAccept(path);
        access->openTimerTick();
    }
    // Runs `inside` once a modal window of type W shows, while the code that
    // opened it waits in its own loop; then `open` opens it.
    template <typename W>
    bool WhileModal(const std::function<void(W*)>& inside, const std::function<void()>& open) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            W* window = nullptr;
            const bool shown = QTest::qWaitFor(
                [&] { return (window = qobject_cast<W*>(QApplication::activeModalWidget())); },
                kBound);
            if (shown) {
                inside(window);
                ran = true;
            }
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        open();
        return ran;
    }
    bool WaitForState(media::GraphState state) {
        return QTest::qWaitFor([&] { return form->FilterGraph1->state() == state; }, kBound);
    }

    QTemporaryDir temp;
    std::unique_ptr<TNamido1Form> form;
    std::unique_ptr<FormTestAccess> access;
};

} // namespace namido
