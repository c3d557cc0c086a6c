// The viewer's camera set-up.
#include "objects/viewer.h"

#include "objects/camera.h"

void Viewer::SetUp(Camera& camera)
{
    // kNear and kRadius are both 0.05, so settling keeps walls beyond the near plane.
    camera.SetProjection(kFieldOfView, kNear, kFar);
    camera.SetRadius(kRadius);
    camera.SetViewportFractions(1.0f, 1.0f, 0.0f, 0.0f);
}
