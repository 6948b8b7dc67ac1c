#pragma once
// A form's control by its object name, for tests that drive forms as a member would: a missing
// control ends the test at once with its name, rather than crashing later on a null pointer.
#include <QObject>
#include <QtGlobal>

namespace vlk::test {

template <typename T>
T* Control(const QObject& form, const char* name)
{
    auto* control = form.findChild<T*>(name);
    if (!control)
        qFatal("no control %s", name);
    return control;
}

} // namespace vlk::test
