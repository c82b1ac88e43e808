#pragma once
// Bold captions: labels, check boxes and buttons that the windows set in the bold form of their font.

class QWidget;

void makeBold(QWidget *widget);
