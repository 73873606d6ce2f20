// A folder on the cart's step; it uses only a lower folder.
int coreFixtureValue();

int membersFixtureValue()
{
    return coreFixtureValue() * 2;
}
