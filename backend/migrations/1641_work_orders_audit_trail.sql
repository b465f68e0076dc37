-- Work orders, their route prices and the comment templates join the company's audit trail.
-- Envelope columns (names, phones, prices of a work order) are redacted by the trail itself; the
-- plate key is a plain copy of the encrypted plate, so it is redacted as well. The plate key and
-- the use counter of a template change without anyone editing the record: noise, not history.
SELECT app.enable_audit_trail('public.trips', entity_type => 'trip', feature => 'work_orders',
                              sensitive_columns => ARRAY['truck_plate_dashboard_key'],
                              label_column => 'trip_number');
SELECT app.enable_audit_trail('public.route_price_history', entity_type => 'route_price', feature => 'work_orders',
                              parent_entity_type => 'customer', parent_column => 'customer_id');
-- A template without a company is its author's own and leaves no trail.
SELECT app.enable_audit_trail('public.comment_templates', entity_type => 'comment_template',
                              feature => 'work_orders', label_column => 'name',
                              ignored_columns => ARRAY['usage_count']);
