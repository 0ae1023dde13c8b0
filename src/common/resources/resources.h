#pragma once
// The pictures and sounds supplied in the bundle's Resources folder, one accessor each. A picture
// is read on first use and kept for the run; one whose load failed is tried again at its next
// use. A sound is tried once per run. Safe to call from the print engines' threads.

#include "platform/desktop/sound.h"
#include "platform/picture/picture.h"

#include <QString>
#include <QVariantList>

namespace resources {

platform::Picture splashScreen1();
platform::Picture splashScreenmask();
platform::Picture zorvikicone256();
platform::Picture zorvikicone256mask();
platform::Picture vexaZonemessage();
platform::Picture vexaZone00();
platform::Picture vexaZone01();
platform::Picture vexaZone02();
platform::Picture vexaZone03();
platform::Picture vexaZone04();
platform::Picture vexaZone05();
platform::Picture vexaZone06();
platform::Picture vexaZone07();
// The two tilt-slider pictures carry their mask resource drawn into their mask.
platform::Picture thumbrotation();
platform::Picture thumbrotationmask();
platform::Picture thumbrotationhigh();
platform::Picture thumbrotationhighmask();
platform::Picture noisesNB();
platform::Picture croixmask();

platform::Sound sonzorvik();
platform::Sound bonus2();

// Brings the file manager to the front before a reveal. On Linux the reveal request itself
// raises the file manager, so there is nothing to do; the answer is always "ok".
QString FinderToFront(const QVariantList& params = {});

// Forgets every loaded picture and sound, this room's part of the module state (tests).
void resetResourceCache();

} // namespace resources
