/*
 * Links the single-instance object's signals to the window, and prints one message to standard
 * error when a hand-off fails.
 */
#include "app/HandOff.h"

#include "app/Namido1Form.h"
#include "platform/SingleInstance.h"
#include "unicode/NativePaths.h"

#include <cstdio>

namespace namido {

void ConnectHandOff(SingleInstance& instance, TNamido1Form& form) {
    // With the form as receiver, Qt drops the connection when either object is destroyed.
    QObject::connect(&instance, &SingleInstance::pathReceived, &form, &TNamido1Form::WMCopyData);
    QObject::connect(&instance, &SingleInstance::activationRequested, &form,
                     &TNamido1Form::BringToFront);
}

void ReportFailedHandOff(const QStringList& undelivered) {
    // An empty list still gets a message: the running copy does not answer.
    QByteArray text =
        undelivered.isEmpty()
            ? QStringLiteral("ナミド3: 起動中のナミド3が応答しません。\n").toLocal8Bit()
            : QStringLiteral("ナミド3: 起動中のナミド3にファイルを渡せませんでした:\n")
                  .toLocal8Bit();
    for (const QString& path : undelivered)
        text += "  " + NativeFromPath(path) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

} // namespace namido
