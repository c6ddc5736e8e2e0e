// SightReport: writes the last sighting's guard into the lost screen's line.
#include "game/guards/SightReport.h"

#include <cctype>
#include <string>

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/ui/Text.h"
#include "game/guards/SightAlert.h"

// Builds the lost screen's sentence once, at start, from SightAlert::lastLabel, and gives the
// optional shadow the same text.
TIPTOE_REGISTER(SightReport) {
    registry.Type<SightReport>("SightReport")
        .Field("ReportText", &SightReport::ReportText)
        .Field("ReportShadow", &SightReport::ReportShadow)
        .Optional();
}

void SightReport::Start() {
    engine::Text& line = engine::Require(ReportText, "ReportText");
    if (SightAlert::lastLabel.empty()) return;
    std::string text = SightAlert::lastLabel + " saw you.";
    // The label "the guard" gives "The guard saw you."; the unsigned char cast is needed because
    // toupper does not accept negative char values.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    line.text = text;
    if (ReportShadow) ReportShadow->text = text;
}
