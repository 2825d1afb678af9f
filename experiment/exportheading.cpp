/*
 * Joins the experiment's name and dataset count, e.g. "Experiment X    3 datasets.".
 */
#include "experiment/exportheading.h"

#include "core/experiment.h"

std::string exportHeading(const Experiment& experiment) {
    return "Experiment " + std::string(experiment.name.text()) + "    " +
           std::to_string(experiment.count()) + " datasets.";
}
