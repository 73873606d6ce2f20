// What a test of the member dialogs against the cloud starts from: its own application directory,
// a fake cloud answering as the router on a free port, and the cloud's member store holding the
// demo shop's members (FakeMembers::addDemoMembers). Destroyed in reverse order.
#pragma once

#include "support/fakecloud.h"
#include "support/fakemembers.h"
#include "support/tempappdir.h"

#include <QWidget>
#include <memory>

class MemberCloud
{
public:
    MemberCloud();
    ~MemberCloud();
    MemberCloud(const MemberCloud &) = delete;
    MemberCloud &operator=(const MemberCloud &) = delete;

    // The cloud listens; check it in init() before using the rest.
    bool started() const { return m_started; }
    // Forgets what the member forms of earlier tests left in the process (the recharge rule,
    // source types and levels they loaded, the card-number state) and the PC's location, so
    // that the next form loads from the cloud of this test; the network counts as up.
    static void forgetMemberForms();
    FakeMembers &members() { return *m_members; }

    TempAppDir dir;
    FakeCloud cloud;

private:
    bool m_started = false;
    std::unique_ptr<FakeMembers> m_members;
};

// The child of a form with that object name; a form without it stops the test run, as every
// object name a test uses is part of the form.
template<typename Widget> Widget *namedChild(QWidget *form, const char *name)
{
    auto *widget = form->findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}
