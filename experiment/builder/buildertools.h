#pragma once

// Installs the Model Builder as the model editor of the Experiment Definition dialog, so that its
// "~New Model..." and "Edit ~Model..." open it.
void installModelBuilder();
