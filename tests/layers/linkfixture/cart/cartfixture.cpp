// A folder that calls a folder on its own step.
int membersFixtureValue();

int cartFixtureValue()
{
    return membersFixtureValue() - 1;
}
