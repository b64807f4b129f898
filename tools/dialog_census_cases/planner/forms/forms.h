#pragma once

#include <QDialog>
#include <QLineEdit>

// A form's Qt-free model reading its boxes.
class AreaFormModel {
public:
    bool done(const std::string& text);
};

// On the planner's walk by its form name.
class AreaForm : public QDialog {
public:
    AreaForm();

private:
    AreaFormModel m_;
    QLineEdit* txtArea_;
};

class PriceFormModel {
public:
    bool done(const std::string& text);
};

class PriceForm : public QDialog {  // unwalked
public:
    PriceForm();

private:
    PriceFormModel m_;
    QLineEdit* txtPrice_;
};

// The planner's commands, asking numbers through input boxes: a box each,
// whatever the class.
class PlannerModel {
public:
    void DaysCmd();
    void YearsCmd();
    void NameCmd();
    void RateCmd();
    void WeeksCmd();
    void SpacingCmd();

private:
    Ui& ui_;
};
