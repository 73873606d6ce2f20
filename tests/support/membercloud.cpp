/*
 * Builds a member test's cloud in order: start listening, act as router, then seed the demo
 * members. forgetMemberForms clears member-form state that earlier tests cached in PosSession.
 */
#include "support/membercloud.h"

#include "session/PosSession.h"

MemberCloud::MemberCloud()
{
    // The start result is only recorded. The router and member setup run even when listening
    // failed.
    m_started = cloud.start();
    cloud.useAsRouter();
    m_members = std::make_unique<FakeMembers>(cloud);
    m_members->addDemoMembers();
}

MemberCloud::~MemberCloud() = default;

void MemberCloud::forgetMemberForms()
{
    PosSession::current().rechargeRuleCache = RechargeRule();
    PosSession::current().memberSourceTypes.clear();
    PosSession::current().memberLevels.clear();
    PosSession::current().nextCardNumberState = -1;
    // Set up again, so a test that left the network down does not affect the next form.
    PosSession::current().setNetworkUp(true);
    PosSession::current().locationRegionId.clear();
    PosSession::current().locationCityId.clear();
}
