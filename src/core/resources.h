#pragma once

// Registers the resources compiled into the static library (pictures, the pinyin table, region
// trees). A static library's resources are only registered when something asks for them.
void posInitResources();
