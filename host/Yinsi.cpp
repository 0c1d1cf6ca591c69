/*
 * Turns on logging, then forwards the press to the ads bridge, if present.
 */
#include "host/Yinsi.h"

#include "engine/core/Log.h"
#include "host/AdsManagerInfo.h"

void Yinsi::Click_Yinsi() {
    Engine::Log::SetEnabled(true);
    Engine::Log::Info("点击了隐私政策啊");
    if (AdsManagerInfo* bridge = AdsManagerInfo::Instance) bridge->ClickYinsi([] {});
}
