// A zip run (platform/zip_archive.h) shown in the program's progress sink: the gauge runs from 0
// to 100 with the archive's overall percentage, the file in hand goes to `item` (the window's
// status line: "Упаковываем данные..." followed by the name), and the sink's cancel request
// stops the run when `cancellable`. Header only: whoever zips links the platform library.
#pragma once

#include "platform/zip_archive.h"

#include "common/progress_sink.h"

#include <functional>

namespace data {

inline platform::ZipProgress ZipProgressFor(common::ProgressSink *sink,
                                            const common::ProgressTexts &texts,
                                            std::function<void(const QString &item)> item = {},
                                            bool cancellable = false)
{
    platform::ZipProgress p;
    if (!sink)
        return p;
    p.started = [sink, texts, cancellable](qint64) {
        sink->begin(texts);
        sink->setMaximum(100);
        sink->setPosition(0);
        if (cancellable)
            sink->allowCancel();
    };
    p.advanced = [sink, item](int percent, const QString &name) {
        sink->setPosition(percent);
        if (item)
            item(name);
    };
    if (cancellable)
        p.cancelRequested = [sink] { return sink->cancelRequested(); };
    p.finished = [sink] { sink->end(); };
    return p;
}

} // namespace data
