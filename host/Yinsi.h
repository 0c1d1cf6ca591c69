#pragma once
#include "engine/core/Component.h"

// The privacy-policy button: asks the host to open its privacy page.
class Yinsi : public Engine::Component {
public:
    void Click_Yinsi();
};
