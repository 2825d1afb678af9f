#pragma once

#include <memory>

#include "pmframe/pmlistbox.h"
#include "pmframe/popuplist.h"

class EqnCollection;
class Equation;

// The models of an EqnCollection by name, in a list box, a drop-down combo box, or a pick list
// at the pointer. The collection is not owned (except a library the popup loads itself).

class EqnListBox : public PmListBox {
public:
    // Single selection; the current index is the collection's current model (-1 without one).
    EqnListBox(int itemId, EqnCollection* models);
    // The model's name; empty and false outside the collection.
    bool itemText(int index, Str& text) override;
    // The model at the selection; null without collection or selection.
    Equation* selectedEquation();
};

class EqnComboBox : public PmComboBox {
public:
    EqnComboBox(int itemId, EqnCollection* models);
    bool itemText(int index, Str& text) override;
    Equation* selectedEquation();
};

class EquationListPopup : public PopupList {
public:
    // Over the collection, or over the model library ("kalvor.eqns", loaded here and owned) when
    // none is given; 240 by 240.
    EquationListPopup(HWND owner, EqnCollection* models);
    ~EquationListPopup() override;

    // The model of that name and text (both) preselected; its index, -1 when none.
    int selectEquation(const Equation& model);
    // The first model of that text preselected; its index, -1 when none.
    int selectByText(const char* text);
    // Runs the popup: the model picked, null when left (or without collection).
    Equation* chooseEquation();

    EqnCollection* models() const { return models_; }

private:
    EqnCollection* models_;
    std::unique_ptr<EqnCollection> owned_;
    EqnListBox* box_;
};
