/*
 * Fills one XML template with the frequency's label, the start time, a trigger block and two
 * paths. schedule() chooses the trigger block from the frequency and the start date, and
 * windows_path() prepares the paths for XML. The header declares UTF-16, so the caller has to
 * write the returned text in that encoding.
 */
#include "watch/watch_task.h"

#include <QLocale>

namespace watch_task {
namespace {

QString schedule(WatchFrequency frequency, const QDate &start)
{
    switch (frequency) {
    case WatchFrequency::Daily:
        return QStringLiteral("      <ScheduleByDay>\n"
                              "        <DaysInterval>1</DaysInterval>\n"
                              "      </ScheduleByDay>\n");
    case WatchFrequency::Weekly:
        // The day's name becomes an XML element, which the task format wants in English; the C
        // locale gives that whatever the user's language. A start on a Wednesday yields Wednesday,
        // not mercredi.
        return QStringLiteral("      <ScheduleByWeek>\n"
                              "        <WeeksInterval>1</WeeksInterval>\n"
                              "        <DaysOfWeek><%1 /></DaysOfWeek>\n"
                              "      </ScheduleByWeek>\n")
            .arg(QLocale::c().dayName(start.dayOfWeek()));
    case WatchFrequency::Monthly: {
        QString months;
        // A monthly trigger fires only in the months it names, so all twelve are listed, again in
        // English.
        for (int month = 1; month <= 12; ++month)
            months += QStringLiteral("<%1 />").arg(QLocale::c().monthName(month));
        // The cap keeps the day within every month, February included: a start on the 31st gives
        // 28, one on the 12th stays 12.
        return QStringLiteral("      <ScheduleByMonth>\n"
                              "        <DaysOfMonth><Day>%1</Day></DaysOfMonth>\n"
                              "        <Months>%2</Months>\n"
                              "      </ScheduleByMonth>\n")
            .arg(QString::number(qMin(start.day(), 28)), months);
    }
    }
    return {};
}

// Escaping keeps a character such as & in a folder name from breaking the XML.
QString windows_path(const QString &path)
{
    return QString(path).replace(u'/', u'\\').toHtmlEscaped();
}

} // namespace

QString xml(const QString &executable, const QString &folder, WatchFrequency frequency,
            const QDateTime &start)
{
    // The start time carries no offset, so Task Scheduler takes it as local time, with the seconds
    // set to 00. InteractiveToken runs the task in the user's session, so the user must be logged
    // on, and IgnoreNew skips a start while the previous watch is still running. All five values
    // go into a single arg() call, which replaces in one pass: a path containing %2 is not taken
    // for a placeholder, as it could be with chained calls.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                          "<Task version=\"1.2\" "
                          "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
                          "  <RegistrationInfo>\n"
                          "    <Description>Ombrelis Pro : surveillance de vos identifiants, "
                          "%1</Description>\n"
                          "  </RegistrationInfo>\n"
                          "  <Triggers>\n"
                          "    <CalendarTrigger>\n"
                          "      <StartBoundary>%2</StartBoundary>\n"
                          "      <RandomDelay>PT1H</RandomDelay>\n"
                          "%3"
                          "    </CalendarTrigger>\n"
                          "  </Triggers>\n"
                          "  <Principals>\n"
                          "    <Principal id=\"Author\">\n"
                          "      <LogonType>InteractiveToken</LogonType>\n"
                          "      <RunLevel>LeastPrivilege</RunLevel>\n"
                          "    </Principal>\n"
                          "  </Principals>\n"
                          "  <Settings>\n"
                          "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
                          "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
                          "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
                          "    <StartWhenAvailable>true</StartWhenAvailable>\n"
                          "    <Enabled>true</Enabled>\n"
                          "  </Settings>\n"
                          "  <Actions Context=\"Author\">\n"
                          "    <Exec>\n"
                          "      <Command>%4</Command>\n"
                          "      <Arguments>--watch</Arguments>\n"
                          "      <WorkingDirectory>%5</WorkingDirectory>\n"
                          "    </Exec>\n"
                          "  </Actions>\n"
                          "</Task>\n")
        .arg(watch_frequency::label(frequency),
             start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:00")),
             schedule(frequency, start.date()), windows_path(executable), windows_path(folder));
}

} // namespace watch_task
