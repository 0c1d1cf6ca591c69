/*
 * Passes the first boolean of a game event on to the view bound by CreateEvent; the view is held
 * weakly, so an event after its destruction does nothing.
 */
#include "modules/challenge/ChallengeViewHandlers.h"

#include "framework/events/GameEventArgs.h"

namespace Zentrova::Module::Challenge {

void ToggleViewEnabledEventHandler::ExecuteEvent(const void*, const Framework::Events::GameEventArgs& args) {
    if (ChallengeView* v = view.Get()) v->ToggleEnabled(args.GetBool(0));
}

void ToggleSkipButtonEventHandler::ExecuteEvent(const void*, const Framework::Events::GameEventArgs& args) {
    if (ChallengeView* v = view.Get()) v->ToggleSkipButton(args.GetBool(0));
}

}  // namespace Zentrova::Module::Challenge
