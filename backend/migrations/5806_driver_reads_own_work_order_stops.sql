-- The work orders' kept stop summaries (what the list sorts, counts and labels by) follow the work
-- orders' read rule: a driver of the company reads those of the work orders they drive, the
-- office the whole company's.
DROP POLICY IF EXISTS trip_list_stops_company ON app.trip_list_stops;
CREATE POLICY trip_list_stops_company ON app.trip_list_stops FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND ((SELECT app.is_office_member()) OR app.is_own_driven_trip(trip_id)));
