#pragma once
#include <string>

// Desktop stand-in for the publisher's SDK: it answers the player's cohort
// name, which on desktop comes from the command line (--cohort). With nothing
// set the cohort is empty, as it is when no SDK is present.
class DesktopPublisher {
public:
    static void SetCohort(std::string cohort);
    static const std::string& CohortName();
};
