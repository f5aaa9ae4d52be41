#pragma once

#include <QByteArray>

namespace velantis::sandbox {

// A scripted misbehaviour for requests whose path starts with a prefix (Sandbox::injectFault).
// After the optional real delay the request gets `status` with `body`, or an unparsable body when
// malformedJson is set (status 200 unless given). With neither status nor malformedJson, the
// request is only delayed and then answered normally. `close` ends the connection instead of any
// answer, after the delay: with AfterApplying the request is carried out first (an answer lost on
// the way back), with WithoutApplying it is not. `count` requests are affected; zero or less means
// every matching request until the faults are cleared. A held request (in-process use only) waits
// for Sandbox::releaseHeld() before the rest applies: a peer still working on its answer. With
// `apply`, a request given a status (or malformedJson) is carried out first and then answered so: a
// server that did the work and reported an error. With `wholePath` the prefix must be the request's
// whole path: a document is faulted without the documents below it.
struct Fault {
    enum class Close { No, AfterApplying, WithoutApplying };

    int status = 0;
    QByteArray body;
    int delayMs = 0;
    bool malformedJson = false;
    int count = 1;
    Close close = Close::No;
    bool hold = false;
    bool apply = false;
    bool wholePath = false;
};

} // namespace velantis::sandbox
