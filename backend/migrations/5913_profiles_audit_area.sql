-- A user's own profile is the trail's "profile" area, as its Gmail connection already is: the
-- trail's area filter offers "Profile" for what a user keeps about themselves, and none for the
-- company's settings, so a profile filed with those could not be found by its area.
--
-- The profile's link to a company is left out of its changes: joining or leaving a company is
-- the membership's own event (company_members), and the profile's copy of it changed alone made
-- an update with no field a user reads.
SELECT app.enable_audit_trail('public.profiles', entity_type => 'profile', feature => 'profile',
                              label_column => 'name', company_column => NULL, user_column => 'id',
                              ignored_columns => ARRAY['company_id']);

-- The profile events already written move with the table.
UPDATE public.audit_events SET feature = 'profile'
WHERE table_name = 'profiles' AND feature = 'settings';
