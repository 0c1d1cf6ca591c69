#include "host/DesktopPublisher.h"

namespace {
std::string& Cohort() {
    static std::string cohort;
    return cohort;
}
}  // namespace

void DesktopPublisher::SetCohort(std::string cohort) {
    Cohort() = std::move(cohort);
}

const std::string& DesktopPublisher::CohortName() {
    return Cohort();
}
